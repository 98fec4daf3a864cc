// The four editors of a model parameter. Each shows the stored value (a default only as what
// it would be) and writes a value in its own type; nothing is written for a value left alone.
import { useEffect, useState } from "react";
import { ChevronDown } from "lucide-react";
import { DropdownMenu } from "../../ui";
import { booleanShown, enumLabel, enumSelectedIndex, fieldText, numberToWrite, type EditableParameter } from "./parameterRules";

export interface EditorProps {
  parameter: EditableParameter;
  value: unknown;
  disabled: boolean;
  onChange(value: unknown): void;
}

export function EnumEditor({ parameter, value, disabled, onChange }: EditorProps) {
  const options = parameter.options ?? [];
  const label = enumLabel(parameter, value);
  return (
    <DropdownMenu
      label={`${parameter.label}: ${label}`}
      triggerClassName="param-enum"
      disabled={disabled || options.length <= 1}
      align="end"
      trigger={
        <>
          <span className="param-enum-label">{label}</span>
          <ChevronDown size={12} aria-hidden="true" />
        </>
      }
      items={[
        {
          kind: "radio",
          // Options are told apart by position, so a number option keeps its type when chosen.
          value: String(enumSelectedIndex(parameter, value)),
          onValueChange: (index) => {
            const option = options[Number(index)];
            if (option) onChange(option.value);
          },
          options: options.map((option, index) => ({ value: String(index), label: option.label })),
        },
      ]}
    />
  );
}

export function BooleanEditor({ parameter, value, disabled, onChange }: EditorProps) {
  const on = booleanShown(parameter, value);
  return (
    <button
      type="button"
      className={`param-boolean${on ? " is-on" : ""}`}
      aria-pressed={on}
      aria-label={parameter.label}
      disabled={disabled}
      onClick={() => onChange(!on)}
    >
      {on ? "On" : "Off"}
    </button>
  );
}

export function NumberEditor({ parameter, value, disabled, onChange }: EditorProps) {
  const stored = fieldText(value);
  const [draft, setDraft] = useState(stored);
  // The field follows the stored value whenever it changes from outside.
  useEffect(() => setDraft(stored), [stored]);
  return (
    <input
      type="number"
      className="param-number"
      aria-label={parameter.label}
      value={draft}
      min={parameter.min}
      max={parameter.max}
      step={parameter.step}
      placeholder={parameter.defaultValue === undefined ? undefined : String(parameter.defaultValue)}
      disabled={disabled}
      onChange={(event) => {
        setDraft(event.target.value);
        const n = numberToWrite(event.target.value);
        if (n !== undefined) onChange(n);
      }}
      // An emptied field or text that is no number wrote nothing: show the stored value again.
      onBlur={() => setDraft(stored)}
    />
  );
}

export function TextEditor({ parameter, value, disabled, onChange }: EditorProps) {
  return (
    <input
      type="text"
      className="param-text"
      aria-label={parameter.label}
      value={fieldText(value)}
      placeholder={parameter.defaultValue === undefined ? parameter.label : String(parameter.defaultValue)}
      disabled={disabled}
      spellCheck={false}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}
