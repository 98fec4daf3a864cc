// The page's own wheel rules: plain wheel pans vertically, Shift pans horizontally, Ctrl or Meta
// zooms about the pointer in fixed steps. Ctrl + wheel over the graph never gets here: the
// canvas's pinch zoom takes it first.
import { clampZoom, type Viewport } from "../../core/graph";

export interface WheelInput {
  deltaY: number;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}


/** `pointer` is relative to the top-left corner of the canvas element. */
export function wheelViewport(viewport: Viewport, wheel: WheelInput, pointer: { x: number; y: number }): Viewport {
  const { x, y, zoom } = viewport;
  if (wheel.ctrlKey || wheel.metaKey) {
    const next = clampZoom(zoom * (wheel.deltaY > 0 ? 0.9 : 1.1));
    const ratio = next / zoom;
    return { x: pointer.x - (pointer.x - x) * ratio, y: pointer.y - (pointer.y - y) * ratio, zoom: next };
  }
  if (wheel.shiftKey) return { x: x - wheel.deltaY, y, zoom };
  return { x, y: y - wheel.deltaY, zoom };
}
