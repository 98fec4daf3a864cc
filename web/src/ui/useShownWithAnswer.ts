// When a view that asks for data as it opens is first drawn open.
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";

/**
 * Whether a view that starts its request at the press that opens it is drawn open: from its
 * first answer when that comes in time, else showing its spinner. A quick answer is then in the
 * view's first painted frame, instead of an empty view painted first and the answer waiting
 * behind that paint. Without `spinnerAfterMs` "in time" is within two frames of the press (about
 * 30 ms); with it, the spinner waits for the first frame after that many ms, for a view whose
 * answer comes from farther away. `answered` must be false when `open` turns true.
 */
export function useShownWithAnswer(open: boolean, answered: boolean, spinnerAfterMs?: number): boolean {
  const [framesCame, setFramesCame] = useState(false);
  useEffect(() => {
    if (!open) {
      setFramesCame(false);
      return;
    }
    // Once answered the view is drawn already: drawing it again later would only delay a frame.
    if (answered) return;
    // Drawn in that frame, not after it.
    const show = () => flushSync(() => setFramesCame(true));
    let frame = 0;
    if (spinnerAfterMs === undefined) {
      frame = requestAnimationFrame(() => (frame = requestAnimationFrame(show)));
      return () => cancelAnimationFrame(frame);
    }
    const timer = window.setTimeout(() => (frame = requestAnimationFrame(show)), spinnerAfterMs);
    return () => {
      window.clearTimeout(timer);
      cancelAnimationFrame(frame);
    };
  }, [open, answered, spinnerAfterMs]);
  return open && (framesCame || answered);
}
