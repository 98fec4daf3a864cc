// Renders per status update: 200 nodes of one kind on a real canvas, one of them receiving status
// replies of a run. Our node views next to a reference view that reads the whole node list (the
// usual way a view ends up re-rendering on every change anywhere).
import { act, render } from "@testing-library/react";
import { ReactFlow, ReactFlowProvider, type NodeProps } from "@xyflow/react";
import { Profiler, type ComponentType } from "react";
import { afterAll, it } from "vitest";
import { initialNodeData, type NodeData, type NodeKind, type WorkflowNode } from "../src/core/graph";
import { NodeTypeTable } from "../src/features/nodes";
import { useWorkflowStore } from "../src/features/projects";
import { useFakeFal } from "../src/test/fakeFal";

const NODES = 200;
const UPDATES = 50;

class StubMatrix {
  m22 = 1;
}
(window as unknown as { DOMMatrixReadOnly?: unknown }).DOMMatrixReadOnly ??= StubMatrix;

useFakeFal();

function ReferenceNode({ id }: NodeProps<WorkflowNode>) {
  const nodes = useWorkflowStore((s) => s.nodes);
  const data = nodes.find((n) => n.id === id)?.data;
  return <div style={{ width: 280 }}>{data?.title} {data?.runState} {data?.progress}</div>;
}

function measure(kind: NodeKind, View: ComponentType<NodeProps<WorkflowNode>>): number {
  let renders = 0;
  const Counted = (props: NodeProps<WorkflowNode>) => (
    <Profiler id={props.id} onRender={() => renders++}>
      <View {...props} />
    </Profiler>
  );
  const nodes: WorkflowNode[] = Array.from({ length: NODES }, (_, i) => ({
    id: `n${i}`,
    type: kind,
    position: { x: (i % 20) * 320, y: Math.floor(i / 20) * 500 },
    width: 280,
    height: 400,
    data: { ...initialNodeData(kind), ...(kind === "MediaUploadNode" ? {} : { inputs: { prompt: `prompt ${i}` } }) } as NodeData,
  }));
  useWorkflowStore.getState().loadWorkflow("bench", "Bench", nodes, []);
  const nodeTypes = { [kind]: Counted };
  function Canvas() {
    const current = useWorkflowStore((s) => s.nodes);
    return (
      <div style={{ width: 1600, height: 1000 }}>
        <ReactFlow nodes={current} edges={[]} nodeTypes={nodeTypes} />
      </div>
    );
  }
  const view = render(
    <ReactFlowProvider>
      <Canvas />
    </ReactFlowProvider>,
  );
  renders = 0;
  for (let i = 0; i < UPDATES; i++) {
    // An upload node has no run: it changes by its copy's outcome instead.
    const patch = kind === "MediaUploadNode" ? { errorMessage: `copy ${i} failed` } : { runState: "running" as const, progress: i / UPDATES };
    act(() => useWorkflowStore.getState().updateNode("n7", patch));
  }
  view.unmount();
  return renders / UPDATES;
}

const figures: string[] = [];
afterAll(() => {
  console.log(figures.join("\n"));
});

it("node renders per status update", { timeout: 600_000 }, () => {
  const reference = measure("ImageNode", ReferenceNode);
  for (const kind of ["ImageNode", "TextNode", "AudioNode", "MediaUploadNode"] as const) {
    const ours = measure(kind, NodeTypeTable[kind]!);
    figures.push(
      `${kind} views: ${ours.toFixed(2)} renders per status update on a ${NODES}-node canvas`,
      `ratio ${kind} ours/reference: ${(ours / reference).toFixed(4)}`,
    );
  }
  figures.push(`reference (reads the whole node list): ${reference.toFixed(2)} renders per status update`);
});
