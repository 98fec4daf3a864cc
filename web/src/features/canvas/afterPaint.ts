// Work that must wait until the frame being drawn is on screen: a frame callback runs before the
// paint, and a timer set from it runs after.

/** Runs `run` once the coming frame is painted; the returned function cancels it. */
export function afterPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}
