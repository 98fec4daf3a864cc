import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { WorkflowEdge } from "../../core/graph";
import { createWorkflowState, useWorkflowStore } from "../projects";
import { pulseEdgesFromNode } from "./edgePulse";

const edge = (source: string, target: string): WorkflowEdge => ({
  id: `e-${source}-${target}`,
  source,
  target,
  type: "output",
  targetHandle: "port:prompt",
  data: { portType: "text" },
});
const pulses = () => useWorkflowStore.getState().edges.map((e) => e.data?.pulse);

beforeEach(() => useWorkflowStore.setState(createWorkflowState()));
afterEach(() => vi.useRealTimers());

it("ends a pulse 900 ms after the first call, on the edges leaving the node then", () => {
  vi.useFakeTimers();
  useWorkflowStore.getState().setEdges([edge("a", "b"), edge("c", "b")]);
  pulseEdgesFromNode(useWorkflowStore.getState, "a");
  vi.advanceTimersByTime(500);
  pulseEdgesFromNode(useWorkflowStore.getState, "a");
  expect(pulses()).toEqual([true, undefined]);
  vi.advanceTimersByTime(400);
  expect(pulses()).toEqual([false, undefined]);
});
