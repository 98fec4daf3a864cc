// The short highlight of a node's outgoing edges when its result arrives. The timer lives here,
// with the runs, so the workflow store only holds the on/off state.
export const EDGE_PULSE_MS = 900;

export interface PulsingWorkflow {
  setEdgePulse(nodeId: string, pulse: boolean): void;
}

/** Lights the node's outgoing edges and turns them off EDGE_PULSE_MS later in whatever workflow is open then. */
export function pulseEdgesFromNode(workflow: () => PulsingWorkflow, nodeId: string): void {
  workflow().setEdgePulse(nodeId, true);
  setTimeout(() => workflow().setEdgePulse(nodeId, false), EDGE_PULSE_MS);
}
