// The floating panel of the selected generation node's model settings: one editor per
// parameter, each change written into the node's inputs at once.
import { useMemo, type ReactNode } from "react";
import { useShallow } from "zustand/react/shallow";
import { useNavigate } from "react-router";
import { Library, Loader2 } from "lucide-react";
import { modelIdOf, resolveModelConfig, toReplicateOwnerRef, type ModelRef, type ParameterSpec } from "../../core/models";
import { useEnsureModelSchema } from "../models";
import { ModelIcon } from "../../ui";
import { useWorkflowStore } from "../projects";
import type { WorkflowNode } from "../../core/graph";
import { BooleanEditor, EnumEditor, NumberEditor, TextEditor, type EditorProps } from "./ParameterEditors";
import { editorFor, fieldText, panelNode } from "./parameterRules";
import { VoicePicker } from "./VoicePicker";
import "./ParameterPanel.css";

const isMinimax = (ref: ModelRef) => toReplicateOwnerRef(ref)?.owner === "minimax";
const isVoiceCloning = (ref: ModelRef) => {
  const owner = toReplicateOwnerRef(ref);
  return owner?.owner === "minimax" && owner.name === "voice-cloning";
};

/** The selected node's id and data: a drag step moves the node but leaves these as they were. */
const selectPanelNode = (s: { nodes: WorkflowNode[] }) => {
  const node = panelNode(s.nodes);
  return node ? { id: node.id, data: node.data } : NO_NODE;
};
const NO_NODE: { id?: string; data?: WorkflowNode["data"] } = {};

export function ParameterPanel() {
  const node = useWorkflowStore(useShallow(selectPanelNode));
  const updateNode = useWorkflowStore((s) => s.updateNode);
  const data = node.data && "model" in node.data ? node.data : undefined;
  const model = data?.model;
  const imported = useEnsureModelSchema(model);
  const config = useMemo(() => (model ? resolveModelConfig(model) : undefined), [model, imported]);
  const navigate = useNavigate();
  const nodeId = node.id;
  if (!nodeId || !data || !model) return null;
  const running = data.runState === "running";
  const openLibrary = () => navigate("/settings");
  // Reads the inputs as they stand now, so two quick edits never undo one another.
  const write = (key: string) => (value: unknown) => {
    const current = useWorkflowStore.getState().nodes.find((n) => n.id === nodeId)?.data;
    const inputs = current && "inputs" in current ? current.inputs : data.inputs;
    updateNode(nodeId, { inputs: { ...inputs, [key]: value } });
  };

  const editorOf = (parameter: ParameterSpec): ReactNode => {
    const value = data.inputs[parameter.key];
    const props: EditorProps = { parameter, value, disabled: running, onChange: write(parameter.key) };
    switch (editorFor(parameter, isMinimax(model))) {
      case "voice":
        return <VoicePicker value={fieldText(value)} onChange={props.onChange} disabled={running} onOpenLibrary={openLibrary} />;
      case "enum":
        return <EnumEditor {...props} />;
      case "boolean":
        return <BooleanEditor {...props} />;
      case "number":
        return <NumberEditor {...props} />;
      default:
        return <TextEditor {...props} />;
    }
  };

  return (
    <section
      className="parameter-panel nopan nowheel"
      aria-label="Parameters"
      onPointerDown={(event) => event.stopPropagation()}
      onMouseDown={(event) => event.stopPropagation()}
    >
      <header className="parameter-panel-header">
        <ModelIcon model={model} className="parameter-panel-icon" />
        <div className="parameter-panel-names">
          <span className="parameter-panel-title">{data.title}</span>
          <span className="parameter-panel-model">{modelIdOf(model)}</span>
        </div>
        {isVoiceCloning(model) && (
          <button type="button" className="btn btn-ghost parameter-panel-library" onClick={openLibrary}>
            <Library size={12} aria-hidden="true" />
            Voice Library
          </button>
        )}
      </header>
      <div className="parameter-panel-body">
        {!config ? (
          <div className="parameter-panel-loading" role="status">
            <Loader2 size={14} className="param-spin" aria-hidden="true" />
            Loading parameters…
          </div>
        ) : (
          <>
            {config.parameters.map((parameter) => (
              <div key={parameter.key} className="parameter-row">
                <span className="parameter-label" title={parameter.label}>
                  {parameter.label}
                </span>
                <div className="parameter-editor">{editorOf(parameter)}</div>
              </div>
            ))}
            {config.omittedInputs ? (
              <p className="parameter-panel-note">
                {config.omittedInputs === 1
                  ? "1 more input of this model's schema was left out."
                  : `${config.omittedInputs.toLocaleString("en-US")} more inputs of this model's schema were left out.`}
              </p>
            ) : null}
          </>
        )}
      </div>
    </section>
  );
}
