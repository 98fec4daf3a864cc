// Builders the page's tests share: workflow nodes and edges, and promises a test settles by hand.
import { initialNodeData, NODE_KINDS, type NodeData, type NodeKind, type WorkflowEdge, type WorkflowNode } from "../core/graph";

export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

/** A promise with its settling functions, so a test decides when a fake's call ends. */
export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * A node at the origin with its kind's initial data and the patch over it. A kind the page does
 * not know (as stored by another version) gets the patch alone.
 */
export function makeNode(
  id: string,
  kind: string = "ImageNode",
  patch: Partial<NodeData> | Record<string, unknown> = {},
  extra: Partial<WorkflowNode> = {},
): WorkflowNode {
  const base = (NODE_KINDS as readonly string[]).includes(kind) ? initialNodeData(kind as NodeKind) : {};
  return { id, type: kind as NodeKind, position: { x: 0, y: 0 }, data: { ...base, ...patch } as NodeData, ...extra };
}

/** An output edge into the target's prompt, unless the patch names another handle. */
export function makeEdge(source: string, target: string, patch: Partial<WorkflowEdge> = {}): WorkflowEdge {
  return { id: `e-${source}-${target}`, source, target, type: "output", targetHandle: "port:prompt", data: { portType: "text" }, ...patch };
}
