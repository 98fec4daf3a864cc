import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { createWorkflowState, useWorkflowStore } from "../projects";
import { pulseEdgesFromNode } from "./edgePulse";
import { makeEdge } from "../../test/builders";

const pulses = () => useWorkflowStore.getState().edges.map((e) => e.data?.pulse);

beforeEach(() => useWorkflowStore.setState(createWorkflowState()));
afterEach(() => vi.useRealTimers());

it("ends a pulse 900 ms after the first call, on the edges leaving the node then", () => {
  vi.useFakeTimers();
  useWorkflowStore.getState().setEdges([makeEdge("a", "b"), makeEdge("c", "b")]);
  pulseEdgesFromNode(useWorkflowStore.getState, "a");
  vi.advanceTimersByTime(500);
  pulseEdgesFromNode(useWorkflowStore.getState, "a");
  expect(pulses()).toEqual([true, undefined]);
  vi.advanceTimersByTime(400);
  expect(pulses()).toEqual([false, undefined]);
});
