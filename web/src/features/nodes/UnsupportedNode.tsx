// What the canvas draws for a node it cannot show: an unknown kind from a newer version, or
// data too damaged to draw. The node itself stays in the project untouched.
import { Component, memo, useMemo, type ComponentType, type ReactNode } from "react";
import { useInternalNode, type NodeProps } from "@xyflow/react";
import type { WorkflowNode } from "../../core/graph";
import { isRecord } from "../../core/isRecord";
import { OutputHandle } from "./OutputHandle";
import { NodeColors } from "./colors";
import "./nodes.css";

/**
 * The props a node view draws from. The canvas hands its views the node's position on every
 * drag step; a view that re-rendered for it would redraw its whole subtree (menus, tooltips,
 * dialogs) on each step of a drag.
 */
export function sameDrawnProps(a: NodeProps<WorkflowNode>, b: NodeProps<WorkflowNode>): boolean {
  return a.id === b.id && a.type === b.type && a.data === b.data && a.selected === b.selected;
}

export function UnsupportedNode({ id, type }: Pick<NodeProps, "id" | "type">) {
  // The canvas hands a fallback view its fallback type; the stored kind is the node's own.
  const stored = useInternalNode(id)?.type ?? type;
  return (
    <div className="unsupported-node" role="group" aria-label="unsupported node">
      <span>unsupported node</span>
      {typeof stored === "string" && stored ? <span className="unsupported-node-kind">{stored.slice(0, 80)}</span> : null}
      <OutputHandle color={NodeColors.grey} />
    </div>
  );
}

class NodeErrorBoundary extends Component<{ id: string; type: string; children: ReactNode }, { failed: boolean }> {
  override state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  override componentDidCatch(error: unknown) {
    console.warn(`[canvas] A ${this.props.type} node could not be drawn:`, error);
  }
  override render() {
    return this.state.failed ? <UnsupportedNode id={this.props.id} type={this.props.type} /> : this.props.children;
  }
}

/** Whether stored data has what a generation node's view reads before anything else. */
export function hasDrawableModel(data: unknown): boolean {
  if (!isRecord(data) || !isRecord(data.model)) return false;
  const model = data.model;
  if ("provider" in model) return typeof model.provider === "string" && typeof model.id === "string";
  return typeof model.owner === "string" && typeof model.name === "string";
}

/**
 * A node view that draws repaired data, and falls back to the unsupported box for data it cannot
 * draw or a failure while drawing.
 */
export function guardedNodeView(
  View: ComponentType<NodeProps<WorkflowNode>>,
  canDraw: (data: unknown) => boolean,
  repair: (data: WorkflowNode["data"]) => WorkflowNode["data"] = (data) => data,
): ComponentType<NodeProps<WorkflowNode>> {
  function Guarded(props: NodeProps<WorkflowNode>) {
    const data = useMemo(() => (canDraw(props.data) ? repair(props.data) : undefined), [props.data]);
    if (!data) return <UnsupportedNode id={props.id} type={props.type} />;
    return (
      <NodeErrorBoundary id={props.id} type={props.type}>
        <View {...props} data={data} />
      </NodeErrorBoundary>
    );
  }
  Guarded.displayName = `Guarded(${View.displayName ?? View.name})`;
  return memo(Guarded, sameDrawnProps);
}
