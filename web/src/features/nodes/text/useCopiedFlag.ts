// Copying text to the system clipboard with a short "Copied" confirmation. The flag rises only
// once the clipboard took the text; a refused write shows nothing.
import { useCallback, useEffect, useRef, useState } from "react";

export const COPIED_FEEDBACK_MS = 2000;

export function writeClipboardText(text: string): Promise<void> {
  if (!navigator.clipboard?.writeText) return Promise.reject(new Error("The clipboard is not available"));
  return navigator.clipboard.writeText(text);
}

export function useCopiedFlag(): { copied: boolean; copy(text: string): void } {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const mounted = useRef(true);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(timer.current);
    };
  }, []);

  const copy = useCallback((text: string) => {
    if (!text) return;
    writeClipboardText(text).then(
      () => {
        if (!mounted.current) return;
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_FEEDBACK_MS);
      },
      (failure: unknown) => console.warn("[clipboard] Copy failed:", failure),
    );
  }, []);

  return { copied, copy };
}
