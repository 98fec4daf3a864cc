// The pill in the Text node's header that switches between running a model and typing the text.
import { Bot, Pencil } from "lucide-react";
import { Tooltip } from "../../../ui";

export function TextModeSwitch({ textMode, onToggle }: { textMode: boolean; onToggle(): void }) {
  const label = textMode ? "Switch to LLM mode" : "Switch to Text Input mode";
  return (
    <Tooltip content={label}>
      <button
        type="button"
        role="switch"
        aria-checked={textMode}
        aria-label={label}
        className={`text-mode-switch nodrag${textMode ? " is-text" : ""}`}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={onToggle}
      >
        <span className="text-mode-switch-thumb" aria-hidden="true" />
        <span className="text-mode-switch-half">
          <Bot size={11} aria-hidden="true" />
          LLM
        </span>
        <span className="text-mode-switch-half">
          <Pencil size={11} aria-hidden="true" />
          Text
        </span>
      </button>
    </Tooltip>
  );
}
