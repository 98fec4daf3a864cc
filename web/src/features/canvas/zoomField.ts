// The toolbar's zoom field reads whole percentages of the canvas's zoom range.
import { MAX_ZOOM, MIN_ZOOM } from "../../core/graph";

export const ZOOM_FIELD_MIN = Math.round(MIN_ZOOM * 100);
export const ZOOM_FIELD_MAX = Math.round(MAX_ZOOM * 100);

/** The zoom the text asks for, or none when it is not a whole number within the range. */
export function parseZoomText(text: string): number | undefined {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return undefined;
  const percent = Number(trimmed);
  return percent >= ZOOM_FIELD_MIN && percent <= ZOOM_FIELD_MAX ? percent / 100 : undefined;
}

export const zoomPercent = (zoom: number) => Math.round(zoom * 100);
