import { describe, expect, it } from "vitest";
import { UndoHistory, type GraphSnapshot } from "./undoHistory";

type G = GraphSnapshot<{ id: string; x: number }, { id: string }>;
const graph = (x: number): G => ({ nodes: [{ id: "n", x }], edges: [] });

describe("UndoHistory", () => {
  it("keeps the newest 50 of 51 snapshots", () => {
    const history = new UndoHistory<{ id: string; x: number }, { id: string }>();
    for (let i = 0; i <= 50; i++) history.takeSnapshot(graph(i));
    const restored: number[] = [];
    let current = graph(99);
    for (let entry = history.undo(current); entry; entry = history.undo(current)) {
      restored.push(entry.nodes[0]!.x);
      current = entry;
    }
    expect(restored).toHaveLength(50);
    expect(restored[0]).toBe(50);
    expect(restored.at(-1)).toBe(1);
  });

  it("undo and redo walk back and forth; a new snapshot empties the redo stack", () => {
    const history = new UndoHistory<{ id: string; x: number }, { id: string }>();
    history.takeSnapshot(graph(1));
    expect(history.undo(graph(2))?.nodes[0]!.x).toBe(1);
    expect(history.redo(graph(1))?.nodes[0]!.x).toBe(2);
    expect(history.undo(graph(2))?.nodes[0]!.x).toBe(1);
    history.takeSnapshot(graph(3));
    expect(history.canRedo).toBe(false);
    expect(history.redo(graph(3))).toBeUndefined();
  });

  it("sets the skip flag only when something was restored, and hands it out once", () => {
    const history = new UndoHistory<{ id: string; x: number }, { id: string }>();
    expect(history.undo(graph(0))).toBeUndefined();
    expect(history.redo(graph(0))).toBeUndefined();
    expect(history.consumeSkip()).toBe(false);
    history.takeSnapshot(graph(1));
    history.undo(graph(2));
    expect(history.consumeSkip()).toBe(true);
    expect(history.consumeSkip()).toBe(false);
  });

  it("holds copies: later edits of the live graph do not reach an entry", () => {
    const history = new UndoHistory<{ id: string; x: number }, { id: string }>();
    const live = graph(1);
    history.takeSnapshot(live);
    live.nodes[0]!.x = 5;
    const entry = history.undo(live)!;
    expect(entry.nodes[0]!.x).toBe(1);
    entry.nodes[0]!.x = 7;
    expect(history.redo(entry)?.nodes[0]!.x).toBe(5);
  });

  it("clear drops both stacks and the flag, so another workflow never gets this one's graph", () => {
    const history = new UndoHistory<{ id: string; x: number }, { id: string }>();
    history.takeSnapshot(graph(1));
    history.takeSnapshot(graph(2));
    history.undo(graph(3));
    history.clear();
    expect([history.canUndo, history.canRedo, history.skipPending]).toEqual([false, false, false]);
    expect(history.undo(graph(4))).toBeUndefined();
  });
});
