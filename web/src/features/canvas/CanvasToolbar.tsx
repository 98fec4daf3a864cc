// Tools and zoom, centred at the top of the canvas. The zoom field keeps what the user types
// while it has the focus, so a value can be typed digit by digit; valid values apply at once.
import { getNodesBounds, useReactFlow, useStore, type ReactFlowInstance, type ReactFlowState } from "@xyflow/react";
import { Hand, Maximize, MousePointer2, ZoomIn, ZoomOut } from "lucide-react";
import { memo, useEffect, useState } from "react";
import type { WorkflowEdge, WorkflowNode } from "../../core/graph";
import { useWorkflowStore } from "../projects";
import { parseZoomText, zoomPercent, ZOOM_FIELD_MAX, ZOOM_FIELD_MIN } from "./zoomField";

export type CanvasTool = "select" | "pan";

const REFRESH_MS = 50;
const FIT_PADDING = 0.2;
const canvasReady = (s: ReactFlowState) => s.panZoom !== null;

/**
 * Brings every node into view, from the workflow's own sizes: the canvas has no size for a node it
 * has not drawn yet (see storedMeasure.ts) and would wait for one before fitting.
 */
export function fitWorkflow(flow: ReactFlowInstance<WorkflowNode, WorkflowEdge>) {
  const { nodes } = useWorkflowStore.getState();
  if (nodes.length > 0) void flow.fitBounds(getNodesBounds(nodes), { padding: FIT_PADDING });
}

export const CanvasToolbar = memo(function CanvasToolbar({ activeTool, onToolChange }: { activeTool: CanvasTool; onToolChange(tool: CanvasTool): void }) {
  const flow = useReactFlow<WorkflowNode, WorkflowEdge>();
  const [shown, setShown] = useState(() => zoomPercent(flow.getZoom()));
  const [draft, setDraft] = useState<string | null>(null);
  // The toolbar renders before the canvas has applied the project's view, so the first reading
  // waits for the canvas (ready turns true once); after that only the toolbar's own actions
  // refresh the field.
  const ready = useStore(canvasReady);
  useEffect(() => {
    if (ready) setShown(zoomPercent(flow.getZoom()));
  }, [ready, flow]);

  const refreshSoon = () => setTimeout(() => setShown(zoomPercent(flow.getZoom())), REFRESH_MS);
  const typed = (text: string) => {
    setDraft(text);
    const zoom = parseZoomText(text);
    if (zoom === undefined) return;
    setShown(zoomPercent(zoom));
    const { x, y } = flow.getViewport();
    void flow.setViewport({ x, y, zoom });
  };

  const tool = (value: CanvasTool, title: string, Icon: typeof Hand) => (
    <button
      type="button"
      title={title}
      aria-label={title}
      aria-pressed={activeTool === value}
      className={`toolbar-button${activeTool === value ? " active" : ""}`}
      onClick={() => onToolChange(value)}
    >
      <Icon size={16} aria-hidden="true" />
    </button>
  );
  const action = (title: string, Icon: typeof Hand, run: () => void) => (
    <button type="button" title={title} aria-label={title} className="toolbar-button" onClick={() => { run(); refreshSoon(); }}>
      <Icon size={16} aria-hidden="true" />
    </button>
  );

  return (
    <div className="canvas-toolbar" role="toolbar" aria-label="Canvas tools">
      {tool("select", "Select", MousePointer2)}
      {tool("pan", "Pan (Hold Space)", Hand)}
      <div className="toolbar-divider" />
      {action("Zoom Out", ZoomOut, () => void flow.zoomOut())}
      <label className="zoom-field">
        <input
          type="number"
          aria-label="Zoom"
          min={ZOOM_FIELD_MIN}
          max={ZOOM_FIELD_MAX}
          value={draft ?? String(shown)}
          onFocus={() => setDraft(String(shown))}
          onChange={(event) => typed(event.target.value)}
          onBlur={() => setDraft(null)}
          onKeyDown={(event) => {
            if (event.key === "Escape") {
              setDraft(null);
              event.currentTarget.blur();
            }
          }}
        />
        <span aria-hidden="true">%</span>
      </label>
      {action("Zoom In", ZoomIn, () => void flow.zoomIn())}
      <div className="toolbar-divider" />
      {action("Fit View", Maximize, () => fitWorkflow(flow))}
    </div>
  );
});
