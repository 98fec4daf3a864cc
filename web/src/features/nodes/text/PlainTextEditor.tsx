// A plain-text field for texts of any size. The field keeps its own text while the user types
// (a controlled field would write the whole text back on every key, which freezes the window for
// texts of megabytes); a change from elsewhere (the other editor, a run) is written into it.
import { useLayoutEffect, useRef, type TextareaHTMLAttributes } from "react";

export interface PlainTextEditorProps extends Omit<TextareaHTMLAttributes<HTMLTextAreaElement>, "value" | "defaultValue" | "onChange"> {
  value: string;
  onChange(text: string): void;
}

export function PlainTextEditor({ value, onChange, ...rest }: PlainTextEditorProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  // The text the field holds as far as the page knows: what it reported last or was given last.
  const held = useRef(value);
  // Given once: React writes a changed default into the field's content, which costs as much as
  // the controlled write this field avoids.
  const initial = useRef(value).current;
  useLayoutEffect(() => {
    if (value === held.current || !field.current) return;
    field.current.value = value;
    held.current = value;
  }, [value]);
  return (
    <textarea
      {...rest}
      ref={field}
      defaultValue={initial}
      onChange={(event) => {
        held.current = event.target.value;
        onChange(event.target.value);
      }}
    />
  );
}
