// Lookups over the workflow's lists, built once per list and shared by every reader: node views
// read their wiring on each store change (a drag step rewrites the node list), and a scan of all
// edges and nodes per view per step is what made large canvases slow.

interface Identified {
  id: string;
}
interface Targeted {
  target: string;
}

const byIdCache = new WeakMap<readonly Identified[], ReadonlyMap<string, Identified>>();
const byTargetCache = new WeakMap<readonly Targeted[], ReadonlyMap<string, readonly Targeted[]>>();
const NONE: readonly never[] = [];

/** The list's items by id (the first of a repeated id, as a scan would find it). */
export function itemsById<T extends Identified>(items: readonly T[]): ReadonlyMap<string, T> {
  let map = byIdCache.get(items);
  if (!map) {
    const built = new Map<string, T>();
    for (const item of items) if (!built.has(item.id)) built.set(item.id, item);
    map = built;
    byIdCache.set(items, map);
  }
  return map as ReadonlyMap<string, T>;
}

/** The edges into `nodeId`, in list order. */
export function edgesInto<E extends Targeted>(edges: readonly E[], nodeId: string): readonly E[] {
  let map = byTargetCache.get(edges);
  if (!map) {
    const built = new Map<string, E[]>();
    for (const edge of edges) {
      const list = built.get(edge.target);
      if (list) list.push(edge);
      else built.set(edge.target, [edge]);
    }
    map = built;
    byTargetCache.set(edges, map);
  }
  return (map.get(nodeId) as readonly E[] | undefined) ?? NONE;
}
