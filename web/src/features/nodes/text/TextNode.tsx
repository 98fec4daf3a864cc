// The canvas node for text: runs a language model (LLM mode) or holds typed text (text mode).
// Either way its text is what it offers on its output.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { NodeProps } from "@xyflow/react";
import { Check, Clipboard, Maximize2, Type } from "lucide-react";
import { edgesInto, type TextNodeData, type WorkflowNode } from "../../../core/graph";
import { useWorkflowStore } from "../../projects";
import { pulseEdgesFromNode } from "../../runs";
import { NodeColors } from "../colors";
import { GenerationNodeFrame, useNodeFrame } from "../frame/GenerationNodeFrame";
import { TextKindSettings } from "../frame/kindSettings";
import { HoverButton, HoverButtons } from "../preview/HoverButton";
import { ReferenceThumbnails } from "../preview/ReferenceThumbnails";
import { SavedMark } from "../preview/SavedMark";
import { PlainTextEditor } from "./PlainTextEditor";
import { TextModeSwitch } from "./TextModeSwitch";
import { TextViewer } from "./TextViewer";
import { boundedPreview, disabledMediaPorts, exclusiveMediaPortKeys, formatWordCount, wordCount } from "./textRules";
import { useCopiedFlag } from "./useCopiedFlag";
import "./TextNode.css";

export const TYPING_PULSE_DELAY_MS = 400;

type TextFlowNode = WorkflowNode & { data: TextNodeData; type: "TextNode" };

/** The first wired media of the node (never its text sources), as small pictures. */
function WiredThumbnails() {
  return <ReferenceThumbnails previews={useNodeFrame().upstream.previews} />;
}

/** The wired exclusive media ports as one text, so the node re-renders only when they change. */
function wiredExclusiveKeys(nodeId: string) {
  return (state: { edges: readonly { target: string; targetHandle?: string | null }[] }) => {
    const incoming = edgesInto(state.edges, nodeId);
    return exclusiveMediaPortKeys.filter((key) => incoming.some((e) => e.targetHandle === `port:${key}`)).join(",");
  };
}

export const TextNode = memo(function TextNode({ id, data, selected }: NodeProps<TextFlowNode>) {
  const textMode = data.textInputMode === true;
  const text = typeof data.text === "string" ? data.text : "";
  // Only the beginning of a long text, until the whole is read back from its saved file; it is
  // not edited meanwhile, so the stored file and the node cannot part.
  const partialFrom = typeof data.textFile === "string" ? data.textFile : undefined;
  const [viewerOpen, setViewerOpen] = useState(false);
  const { copied, copy } = useCopiedFlag();

  const wiredKeys = useWorkflowStore(useMemo(() => wiredExclusiveKeys(id), [id]));
  const disabledKeys = useMemo(
    () => disabledMediaPorts(id, wiredKeys ? wiredKeys.split(",").map((key) => ({ target: id, targetHandle: `port:${key}` })) : []),
    [id, wiredKeys],
  );

  const words = useMemo(() => wordCount(text), [text]);
  const preview = useMemo(() => boundedPreview(text), [text]);

  const pulseTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(pulseTimer.current), []);

  const storeText = useCallback((next: string) => useWorkflowStore.getState().updateNode(id, { text: next }), [id]);

  const typeText = (next: string) => {
    storeText(next);
    clearTimeout(pulseTimer.current);
    const workflowId = useWorkflowStore.getState().id;
    pulseTimer.current = setTimeout(() => {
      if (useWorkflowStore.getState().id === workflowId) pulseEdgesFromNode(useWorkflowStore.getState, id);
    }, TYPING_PULSE_DELAY_MS);
  };

  const toggleTextInputMode = () => {
    const store = useWorkflowStore.getState();
    const current = store.nodes.find((n) => n.id === id)?.data;
    if (!current || current.kind !== "TextNode") return;
    const nowTextMode = current.textInputMode !== true;
    store.updateNode(id, { textInputMode: nowTextMode });
    if (nowTextMode && current.runState === "running") store.cancelNodeRun(id);
  };

  const body = textMode ? (
    <PlainTextEditor
      className="text-node-editor nodrag nowheel"
      value={text}
      placeholder="Type your text here..."
      aria-label={`${data.title} text`}
      readOnly={partialFrom !== undefined}
      onChange={typeText}
    />
  ) : text ? (
    <div className="text-node-output nodrag nowheel" tabIndex={0} aria-label={`${data.title} output`}>
      {preview.text}
      {preview.cut && "…"}
    </div>
  ) : (
    <div className="text-node-empty">
      <Type size={40} aria-hidden="true" />
      <span>Generated text appears here</span>
    </div>
  );

  return (
    <GenerationNodeFrame
      id={id}
      data={data}
      selected={selected}
      settings={TextKindSettings}
      headerRight={<TextModeSwitch textMode={textMode} onToggle={toggleTextInputMode} />}
      previewHeight={320}
      showControls={!textMode}
      disabledPortKeys={disabledKeys}
      overlays={
        viewerOpen && (
          <TextViewer
            text={text}
            title={data.title}
            wordCount={words}
            editable={textMode && partialFrom === undefined}
            onClose={() => setViewerOpen(false)}
            onTextChange={storeText}
          />
        )
      }
    >
      <div className="text-node-body">
        {body}
        {partialFrom && (
          <span className="text-node-partial" role="note">
            Showing the beginning; the whole text is in {partialFrom}
          </span>
        )}
        {data.lastSavedPath && <SavedMark color={NodeColors.blue} />}
        <HoverButtons>
          <HoverButton label="Copy to clipboard" disabled={!text} onClick={() => copy(text)}>
            {copied ? <Check size={14} /> : <Clipboard size={14} />}
          </HoverButton>
          <HoverButton label="Fullscreen" disabled={!text} onClick={() => setViewerOpen(true)}>
            <Maximize2 size={14} />
          </HoverButton>
        </HoverButtons>
        {text && <span className="text-node-words">{formatWordCount(words)}</span>}
        <WiredThumbnails />
      </div>
    </GenerationNodeFrame>
  );
});
