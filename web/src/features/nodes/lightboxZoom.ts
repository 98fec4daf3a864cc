// The lightbox's zoom: one wheel step scales by 0.9 (down) or 1.1 (up), within 25 % to 500 %.
export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 5;

export function zoomAfterWheel(zoom: number, deltaY: number): number {
  const next = zoom * (deltaY > 0 ? 0.9 : 1.1);
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, next));
}

/** The pill's text, or undefined while the zoom is exactly 1. */
export function zoomLabel(zoom: number): string | undefined {
  return zoom === 1 ? undefined : `${Math.round(zoom * 100)}%`;
}
