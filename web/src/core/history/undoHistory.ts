// The canvas's undo history: full copies of the graph taken just before an edit, at most 50,
// with a one-shot flag that lets the canvas ignore the notifications its own undo causes.

export const UNDO_LIMIT = 50;

export interface GraphSnapshot<N, E> {
  nodes: N[];
  edges: E[];
}

export class UndoHistory<N, E> {
  private past: GraphSnapshot<N, E>[] = [];
  private future: GraphSnapshot<N, E>[] = [];
  private skip = false;

  constructor(private readonly limit = UNDO_LIMIT) {}

  get canUndo(): boolean {
    return this.past.length > 0;
  }
  get canRedo(): boolean {
    return this.future.length > 0;
  }
  get skipPending(): boolean {
    return this.skip;
  }

  takeSnapshot(current: GraphSnapshot<N, E>): void {
    this.past.push(copy(current));
    if (this.past.length > this.limit) this.past.splice(0, this.past.length - this.limit);
    this.future = [];
  }

  /** The graph to restore, or none when there is nothing to undo. */
  undo(current: GraphSnapshot<N, E>): GraphSnapshot<N, E> | undefined {
    return this.step(this.past, this.future, current);
  }

  redo(current: GraphSnapshot<N, E>): GraphSnapshot<N, E> | undefined {
    return this.step(this.future, this.past, current);
  }

  /** True once after an undo or redo: the next change notification takes no snapshot. */
  consumeSkip(): boolean {
    const was = this.skip;
    this.skip = false;
    return was;
  }

  /** The flag must not outlive the notifications of the restore itself (see the canvas). */
  clearSkip(): void {
    this.skip = false;
  }

  /** Another workflow was opened: entries of the old one must never be applied to it. */
  clear(): void {
    this.past = [];
    this.future = [];
    this.skip = false;
  }

  private step(
    from: GraphSnapshot<N, E>[],
    to: GraphSnapshot<N, E>[],
    current: GraphSnapshot<N, E>,
  ): GraphSnapshot<N, E> | undefined {
    // An entry that cannot be read is dropped rather than left to block the stack.
    let entry = from.pop();
    while (entry && !isSnapshot(entry)) entry = from.pop();
    if (!entry) return undefined;
    to.push(copy(current));
    this.skip = true;
    return copy(entry);
  }
}

function isSnapshot<N, E>(value: GraphSnapshot<N, E>): boolean {
  return typeof value === "object" && value !== null && Array.isArray(value.nodes) && Array.isArray(value.edges);
}

function copy<N, E>(snapshot: GraphSnapshot<N, E>): GraphSnapshot<N, E> {
  return { nodes: structuredClone(snapshot.nodes), edges: structuredClone(snapshot.edges) };
}
