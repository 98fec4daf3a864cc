// When a view that asks for data as it opens is first drawn open.
import { useEffect, useState } from "react";
import { flushSync } from "react-dom";

/**
 * Whether a view that starts its request at the press that opens it is drawn open: from its
 * first answer when that comes within two frames of the press, else from the second frame
 * (showing its spinner), about 30 ms later. A quick answer is then in the view's first painted
 * frame, instead of an empty view painted first and the answer waiting behind that paint.
 * `answered` must be false when `open` turns true.
 */
export function useShownWithAnswer(open: boolean, answered: boolean): boolean {
  const [framesCame, setFramesCame] = useState(false);
  useEffect(() => {
    if (!open) {
      setFramesCame(false);
      return;
    }
    // Once answered the view is drawn already: drawing it again at the second frame would only
    // delay that frame.
    if (answered) return;
    // Drawn in that frame, not after it.
    let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(() => flushSync(() => setFramesCame(true)))));
    return () => cancelAnimationFrame(frame);
  }, [open, answered]);
  return open && (framesCame || answered);
}
