// The chrome the four generation nodes share: ports and output, header, preview frame with
// progress, and the controls card with prompt, model menu, run button and error line.
import { useUpdateNodeInternals } from "@xyflow/react";
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
  type SyntheticEvent,
} from "react";
import type { GenerationNodeData, NodeDataPatch } from "../../../core/graph";
import { isRecord } from "../../../core/isRecord";
import {
  findCuratedModel,
  modelCacheKey,
  modelIdOf,
  ModelChoicesByKind,
  resolveModelConfig,
  toModelSelectValue,
  type ModelChoice,
  type ModelConfig,
} from "../../../core/models";
import { useEnsureModelSchema } from "../../models";
import { useWorkflowStore } from "../../projects";
import { canStartRun, useNodeRunner, type UpstreamInputs } from "../../runs";
import { useSettingsStore } from "../../settings";
import { NodeColors, withAlpha } from "../colors";
import { OutputHandle } from "../OutputHandle";
import { PortHandles } from "../PortHandles";
import { useUpstreamInputs } from "../useUpstreamInputs";
import { EditPromptDialog } from "./EditPromptDialog";
import type { KindSettings } from "./kindSettings";
import { ModelMenu } from "./ModelMenu";
import { NodeErrorRow } from "./NodeErrorRow";
import { NodeModelBrowser } from "./NodeModelBrowser";
import { NodeHeaderBar, NodeShell } from "./NodeShell";
import { LinkedPromptBadge, PromptBox } from "./PromptBox";
import { RunStopButton } from "./RunStopButton";
import { switchNodeModel } from "./switchNodeModel";

export interface NodeFrameContext {
  config: ModelConfig | undefined;
  choice: ModelChoice | undefined;
  upstream: UpstreamInputs;
}

const FrameContext = createContext<NodeFrameContext | null>(null);

/** The frame's resolved config and wired inputs, for the kind's preview content. */
export function useNodeFrame(): NodeFrameContext {
  const value = useContext(FrameContext);
  if (!value) throw new Error("useNodeFrame must be used inside GenerationNodeFrame");
  return value;
}

/** The node's config, resolved again when an import of its schema lands. */
export function useNodeConfig(data: GenerationNodeData): ModelConfig | undefined {
  const imported = useEnsureModelSchema(data.model);
  const key = modelCacheKey(data.model);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  return useMemo(() => resolveModelConfig(data.model), [key, imported]);
}

export interface GenerationNodeFrameProps {
  id: string;
  data: GenerationNodeData;
  selected: boolean;
  settings: KindSettings;
  /** The preview frame's content. */
  children: ReactNode;
  /** Dialogs and viewers of the kind; they take no room. */
  overlays?: ReactNode;
  /** Replaces the model label at the header's right. */
  headerRight?: ReactNode;
  /** A fixed preview height in px; otherwise the content decides. */
  previewHeight?: number;
  showControls?: boolean;
  disabledPortKeys?: ReadonlySet<string>;
  /** Joined to the model change's update. */
  modelSwitchPatch?: NodeDataPatch;
  /** Wraps the preview frame (a context menu, say). */
  wrapPreview?(preview: ReactElement): ReactElement;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

function borderColor(data: GenerationNodeData, selected: boolean, settings: KindSettings): string {
  if (data.runState === "running") return withAlpha(settings.color, 50);
  if (data.runState === "error") return withAlpha(NodeColors.red, 50);
  return selected ? settings.color : withAlpha(NodeColors.darkGrey, 50);
}

export function GenerationNodeFrame({
  id,
  data,
  selected,
  settings,
  children,
  overlays,
  headerRight,
  previewHeight,
  showControls = true,
  disabledPortKeys,
  modelSwitchPatch,
  wrapPreview,
}: GenerationNodeFrameProps) {
  const config = useNodeConfig(data);
  const ports = config?.ports;
  const upstream = useUpstreamInputs(id, ports);
  const falApiKey = useSettingsStore((s) => s.falApiKey);
  const updateNodeInternals = useUpdateNodeInternals();
  const [editing, setEditing] = useState(false);
  const [browsing, setBrowsing] = useState(false);

  // The canvas measures a node's handles when it mounts; only a later change of its ports needs a
  // new measure. Asked on every mount, each node the canvas mounted (a batch of a large workflow
  // opening, a node panned into view) cost a pass over the whole graph and a redraw of it.
  const portSignature = (ports ?? []).map((p) => `${p.key}:${p.type}`).join(",");
  const measuredPorts = useRef(portSignature);
  useEffect(() => {
    if (measuredPorts.current === portSignature) return;
    measuredPorts.current = portSignature;
    updateNodeInternals(id);
  }, [id, portSignature, updateNodeInternals]);

  const choices = ModelChoicesByKind[data.kind];
  const choice = findCuratedModel(choices, data.model);
  const modelLabel = choice?.label ?? modelIdOf(data.model);
  const running = data.runState === "running";
  const wiredPrompt = upstream.byPort.get("prompt")?.[0]?.url;
  const ownPrompt = typeof data.inputs?.prompt === "string" ? data.inputs.prompt : "";
  const canStart = canStartRun(data, config, upstream, falApiKey);
  const showPrompt = settings.promptArea === "always" || (config?.ports.some((p) => p.key === "prompt") ?? false);

  const runner = useNodeRunner();
  const store = useWorkflowStore.getState;
  const setPrompt = (prompt: string) => {
    const stored = (store().nodes.find((n) => n.id === id)?.data as GenerationNodeData | undefined)?.inputs;
    const inputs = isRecord(stored) ? stored : {};
    store().updateNode(id, { inputs: { ...inputs, prompt } });
  };
  const runOrStop = () => {
    if (running) store().cancelNodeRun(id);
    else if (canStart) void runner.startNodeRun(id);
  };
  const onModel = (value: string) => switchNodeModel(store(), id, data, value, modelSwitchPatch);

  const frame = useMemo(() => ({ config, choice, upstream }), [config, choice, upstream]);

  const preview = (
    <div
      className={`node-preview${settings.checkerboard ? " checkerboard" : ""}`}
      style={{ borderColor: borderColor(data, selected, settings), height: previewHeight }}
    >
      {running && (
        <div className="node-progress" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(data.progress * 100)}>
          <div className="node-progress-fill" style={{ width: `${data.progress * 100}%`, background: settings.progressFill }} />
        </div>
      )}
      {children}
    </div>
  );

  return (
    <FrameContext.Provider value={frame}>
      <NodeShell
        selected={selected}
        kind={data.kind}
        outside={
          <>
            <PortHandles ports={ports ?? []} selected={selected} disabledKeys={disabledPortKeys} />
            <OutputHandle color={settings.color} />
            {overlays}
            <EditPromptDialog
              open={editing}
              onOpenChange={setEditing}
              value={ownPrompt}
              onChange={setPrompt}
              focusRing={settings.focusRing}
            />
            <NodeModelBrowser
              open={browsing}
              onOpenChange={setBrowsing}
              kind={settings.browserKind}
              onSelect={(ref) => onModel(toModelSelectValue(ref))}
            />
          </>
        }
      >
        <NodeHeaderBar
          icon={<settings.Icon size={16} style={{ color: settings.lightColor }} aria-hidden="true" />}
          title={data.title}
          right={headerRight ?? <span className="node-model-label">{modelLabel}</span>}
        />
        {wrapPreview ? wrapPreview(preview) : preview}
        {showControls && (
          <div className="node-controls node-hover-only node-hover-down nodrag nopan" onPointerDown={stop}>
            {showPrompt &&
              (wiredPrompt !== undefined ? (
                <LinkedPromptBadge value={wiredPrompt} />
              ) : (
                <PromptBox value={ownPrompt} onChange={setPrompt} onSubmit={runOrStop} onExpand={() => setEditing(true)} />
              ))}
            <div className="node-controls-row">
              <ModelMenu
                model={data.model}
                choices={choices}
                label={modelLabel}
                disabled={running}
                onSelect={onModel}
                onBrowse={() => setBrowsing(true)}
              />
              <RunStopButton running={running} canStart={canStart} onRun={runOrStop} onStop={runOrStop} />
            </div>
            {data.errorMessage ? <NodeErrorRow message={data.errorMessage} variant={settings.errorLine} /> : null}
          </div>
        )}
      </NodeShell>
    </FrameContext.Provider>
  );
}
