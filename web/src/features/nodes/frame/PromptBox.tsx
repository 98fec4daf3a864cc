// The node's own prompt: a field that grows with its text up to 80 px, Enter runs or cancels,
// Shift+Enter breaks the line. The caret is put back after each store write.
import { useLayoutEffect, useRef, type ChangeEvent, type KeyboardEvent, type SyntheticEvent } from "react";
import { Maximize2 } from "lucide-react";
import { boundedText } from "../boundedText";
import { fitFieldHeight, fitFieldHeightSoon } from "./fitFieldHeight";

const MAX_HEIGHT = 80;

export interface PromptBoxProps {
  value: string;
  onChange(value: string): void;
  /** Enter without Shift: run or cancel. */
  onSubmit(): void;
  onExpand(): void;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

/** Enter pressed while an input method composes a character belongs to the input method. */
export function isComposing(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

export function PromptBox({ value, onChange, onSubmit, onExpand }: PromptBoxProps) {
  const field = useRef<HTMLTextAreaElement>(null);

  // Fitted with the other fields mounting now, and at once on each later change (typing).
  const mounted = useRef(false);
  useLayoutEffect(() => {
    const el = field.current;
    if (!el) return;
    if (mounted.current) fitFieldHeight(el, MAX_HEIGHT);
    else fitFieldHeightSoon(el, MAX_HEIGHT);
    mounted.current = true;
  }, [value]);

  const onInput = (event: ChangeEvent<HTMLTextAreaElement>) => {
    const el = event.target;
    const { selectionStart, selectionEnd } = el;
    onChange(el.value);
    requestAnimationFrame(() => {
      if (document.activeElement === el) el.setSelectionRange(selectionStart, selectionEnd);
    });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    event.stopPropagation();
    if (event.key !== "Enter" || event.shiftKey || isComposing(event)) return;
    event.preventDefault();
    onSubmit();
  };

  return (
    <div className="prompt-box">
      <textarea
        ref={field}
        className="prompt-field nodrag nopan nowheel"
        rows={1}
        value={value}
        placeholder="Describe what you want..."
        aria-label="Prompt"
        onChange={onInput}
        onKeyDown={onKeyDown}
        onPointerDown={stop}
        onWheel={stop}
      />
      {value !== "" && (
        <button type="button" className="prompt-expand nodrag" aria-label="Expand prompt" title="Expand prompt" onClick={onExpand} onPointerDown={stop}>
          <Maximize2 size={12} />
        </button>
      )}
    </div>
  );
}

export function LinkedPromptBadge({ value }: { value: string }) {
  const shown = boundedText(value);
  return (
    <div className="linked-prompt">
      <span className="linked-prompt-label">Linked</span>
      <span className="linked-prompt-value" title={shown}>
        {shown}
      </span>
    </div>
  );
}
