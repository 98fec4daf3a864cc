// The reference for the canvas drag benchmark: the node-graph library alone, with default nodes
// and edges in the same places as the benchmark's project and the same culling of what is off
// screen. The benchmark builds this into one script and mounts it over the app's page.
import { ReactFlow, useEdgesState, useNodesState } from "@xyflow/react";
import css from "@xyflow/react/dist/style.css?inline";
import { createRoot } from "react-dom/client";

function Reference({ graph }) {
  const [nodes, , onNodesChange] = useNodesState(graph.nodes.map((n) => ({ id: n.id, position: n.position, data: { label: n.id } })));
  const [edges, , onEdgesChange] = useEdgesState(graph.edges.map((e) => ({ id: e.id, source: e.source, target: e.target })));
  return (
    <div style={{ position: "fixed", inset: 0, zIndex: 2147483647, background: "#09090b" }}>
      <ReactFlow
        nodes={nodes}
        edges={edges}
        onNodesChange={onNodesChange}
        onEdgesChange={onEdgesChange}
        onlyRenderVisibleElements
        defaultViewport={graph.viewport}
        colorMode="dark"
      />
    </div>
  );
}

export function mount(graph) {
  const style = document.createElement("style");
  style.textContent = css;
  document.head.append(style);
  const host = document.createElement("div");
  document.body.append(host);
  createRoot(host).render(<Reference graph={graph} />);
}
