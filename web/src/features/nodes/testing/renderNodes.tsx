// Test helper: the open workflow drawn by the node views on a real React Flow canvas, with a
// real node runner whose service calls are faked.
import { render } from "@testing-library/react";
import { applyNodeChanges, ReactFlow, ReactFlowProvider, type NodeChange } from "@xyflow/react";
import type { NodeData, WorkflowEdge, WorkflowNode } from "../../../core/graph";
import { useWorkflowStore } from "../../projects";
import { createNodeRunner, NodeRunnerProvider, runnerPageState, type NodeRunnerDeps } from "../../runs";
import { NodeTypeTable } from "../NodeTypeTable";

// jsdom lays nothing out; the canvas asks for the current transform and sizes.
class StubMatrix {
  m22 = 1;
  constructor(transform?: string) {
    const scale = /scale\(([\d.]+)\)/.exec(transform ?? "");
    if (scale) this.m22 = Number(scale[1]);
  }
}
const win = window as unknown as { DOMMatrixReadOnly?: unknown };
win.DOMMatrixReadOnly ??= StubMatrix;

function Canvas() {
  const nodes = useWorkflowStore((s) => s.nodes);
  const edges = useWorkflowStore((s) => s.edges);
  return (
    <div style={{ width: 1200, height: 800 }}>
      <ReactFlow
        nodes={nodes}
        edges={edges}
        nodeTypes={NodeTypeTable}
        onNodesChange={(changes: NodeChange<WorkflowNode>[]) => useWorkflowStore.getState().setNodes((n) => applyNodeChanges(changes, n))}
      />
    </div>
  );
}

/** The service calls a run makes, faked by each test. */
export type FakeRunCalls = Pick<NodeRunnerDeps, "runModelEndpoint" | "uploadLocalMedia" | "autoSaveOutput">;

const idle: FakeRunCalls = {
  runModelEndpoint: () => new Promise(() => undefined),
  uploadLocalMedia: async (value) => value,
  autoSaveOutput: async () => undefined,
};

export function renderNodes(nodes: WorkflowNode[], edges: WorkflowEdge[] = [], calls: FakeRunCalls = idle) {
  // A given size counts as measured, so the canvas shows the node (jsdom measures nothing).
  const measured = nodes.map((n) => ({ width: 280, height: 400, ...n }));
  useWorkflowStore.getState().loadWorkflow("wf-test", "Test", measured, edges);
  const canvas = (
    <ReactFlowProvider>
      <Canvas />
    </ReactFlowProvider>
  );
  const runner = createNodeRunner({ ...runnerPageState, ...calls });
  return render(<NodeRunnerProvider runner={runner}>{canvas}</NodeRunnerProvider>);
}

export const nodeData = (id: string) => useWorkflowStore.getState().nodes.find((n) => n.id === id)?.data as NodeData & Record<string, unknown>;
