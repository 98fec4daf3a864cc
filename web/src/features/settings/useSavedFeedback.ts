// The save button's confirmation: shown for two seconds after the last press. A second press
// within that time restarts the two seconds instead of leaving an older timer to end it early.
import { useCallback, useEffect, useRef, useState } from "react";
import { SAVED_FEEDBACK_MS } from "./settingsRules";

export function useSavedFeedback(): [boolean, () => void, () => void] {
  const [shown, setShown] = useState(false);
  const timer = useRef<number | undefined>(undefined);
  useEffect(() => () => window.clearTimeout(timer.current), []);
  const show = useCallback(() => {
    window.clearTimeout(timer.current);
    setShown(true);
    timer.current = window.setTimeout(() => setShown(false), SAVED_FEEDBACK_MS);
  }, []);
  const hide = useCallback(() => {
    window.clearTimeout(timer.current);
    setShown(false);
  }, []);
  return [shown, show, hide];
}
