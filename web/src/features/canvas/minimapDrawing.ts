// What the minimap draws: every measured node as a rounded rectangle in its kind's colour, framed
// with the view, and the area outside the view darkened. The shapes of one colour form a single
// path: with one element per node, each repaint of the map walked every node of a large graph.
import { kindColor } from "./kindColors";

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** What the minimap reads of a node (a subset of the canvas's node record). */
export interface MinimapNode {
  type?: string;
  hidden?: boolean;
  position: { x: number; y: number };
  measured?: { width?: number; height?: number };
  width?: number;
  height?: number;
  /** The size the canvas draws a node at before measuring it (its saved size). */
  initialWidth?: number;
  initialHeight?: number;
}

/** The nodes of one colour as one path. */
export interface MinimapShape {
  color: string;
  d: string;
}

export const MINIMAP_SIZE = { width: 200, height: 150 } as const;
export const MINIMAP_MASK_COLOR = "rgba(0,0,0,0.3)";
const CORNER = 5;
/** The margin around the drawing, in map pixels. */
const MARGIN = 5;

export const minimapColor = kindColor;

/** The canvas's visible area in graph coordinates. */
export function viewRect([x, y, zoom]: readonly [number, number, number], width: number, height: number): Rect {
  return { x: -x / zoom, y: -y / zoom, width: width / zoom, height: height / zoom };
}

/** A node's rectangle, or null while it is hidden or has no size yet (the map cannot size it). */
export function nodeRect(node: MinimapNode): Rect | null {
  const width = node.measured?.width ?? node.width ?? node.initialWidth;
  const height = node.measured?.height ?? node.height ?? node.initialHeight;
  if (node.hidden || !width || !height) return null;
  return { x: node.position.x, y: node.position.y, width, height };
}

function union(a: Rect, b: Rect): Rect {
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return { x, y, width: Math.max(a.x + a.width, b.x + b.width) - x, height: Math.max(a.y + a.height, b.y + b.height) - y };
}

function roundedRect({ x, y, width: w, height: h }: Rect): string {
  const r = Math.min(CORNER, w / 2, h / 2);
  return (
    `M${x + r},${y}h${w - 2 * r}a${r},${r} 0 0 1 ${r},${r}v${h - 2 * r}a${r},${r} 0 0 1 ${-r},${r}` +
    `h${2 * r - w}a${r},${r} 0 0 1 ${-r},${-r}v${2 * r - h}a${r},${r} 0 0 1 ${r},${-r}z`
  );
}

// The canvas hands the same node object until the node changes, so each is drawn once: a map of
// a few hundred nodes is redrawn whenever any of them changes.
const drawn = new WeakMap<MinimapNode, { rect: Rect | null; d: string }>();
function drawnNode(node: MinimapNode): { rect: Rect | null; d: string } {
  let shape = drawn.get(node);
  if (!shape) {
    const rect = nodeRect(node);
    shape = { rect, d: rect ? roundedRect(rect) : "" };
    drawn.set(node, shape);
  }
  return shape;
}

/**
 * The nodes' shapes, one per colour in the order the colours are first met, and the rectangle the
 * nodes cover (null when none can be drawn).
 */
export function nodeShapes(nodes: readonly MinimapNode[]): { shapes: MinimapShape[]; bounds: Rect | null } {
  const paths = new Map<string, string[]>();
  let bounds: Rect | null = null;
  for (const node of nodes) {
    const { rect, d } = drawnNode(node);
    if (!rect) continue;
    bounds = bounds ? union(bounds, rect) : rect;
    const color = minimapColor(node.type);
    const list = paths.get(color);
    if (list) list.push(d);
    else paths.set(color, [d]);
  }
  return { shapes: [...paths].map(([color, parts]) => ({ color, d: parts.join("") })), bounds };
}

/**
 * The map's frame (nodes and view together, centred and scaled to fit with a margin) and its
 * darkened area: everything but the view, drawn with the even-odd rule.
 */
export function minimapFrame(nodesBounds: Rect | null, view: Rect, size: { width: number; height: number } = MINIMAP_SIZE) {
  const bounds = nodesBounds ? union(nodesBounds, view) : view;
  const scale = Math.max(bounds.width / size.width, bounds.height / size.height);
  const width = scale * size.width;
  const height = scale * size.height;
  const offset = MARGIN * scale;
  const frame = {
    x: bounds.x - (width - bounds.width) / 2 - offset,
    y: bounds.y - (height - bounds.height) / 2 - offset,
    width: width + 2 * offset,
    height: height + 2 * offset,
  };
  const outer = `M${frame.x - offset},${frame.y - offset}h${frame.width + 2 * offset}v${frame.height + 2 * offset}h${-frame.width - 2 * offset}z`;
  const hole = `M${view.x},${view.y}h${view.width}v${view.height}h${-view.width}z`;
  return { viewBox: `${frame.x} ${frame.y} ${frame.width} ${frame.height}`, mask: outer + hole };
}
