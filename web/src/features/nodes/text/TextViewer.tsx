// The Text node's full-screen view: the text as Markdown, or as a plain-text editor in text mode.
// A modal dialog: Escape closes it (also from the editor), the canvas's keys and wheel stay out.
import type { MouseEvent, WheelEvent } from "react";
import { Bot, Check, Clipboard, FileText, Pencil, X } from "lucide-react";
import { ModalDialog, ModalDialogContent, ModalDialogTitle } from "../../../ui";
import { LargeText } from "./LargeText";
import { PlainTextEditor } from "./PlainTextEditor";
import { formatWordCount } from "./textRules";
import { useCopiedFlag } from "./useCopiedFlag";
import "./TextViewer.css";

export interface TextViewerProps {
  text: string;
  title: string;
  wordCount: number;
  editable: boolean;
  onClose(): void;
  onTextChange(text: string): void;
}

const stopWheel = (event: WheelEvent) => event.stopPropagation();

export function TextViewer({ text, title, wordCount, editable, onClose, onTextChange }: TextViewerProps) {
  const { copied, copy } = useCopiedFlag();
  const onBackdrop = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <ModalDialog open onOpenChange={(open) => !open && onClose()}>
      <ModalDialogContent
        className="text-viewer nodrag nopan nowheel nokey"
        showCloseButton={false}
        onClick={onBackdrop}
        onWheel={stopWheel}
      >
        <div className="text-viewer-panel">
          <header className="text-viewer-header">
            <FileText size={18} className="text-viewer-icon" aria-hidden="true" />
            <ModalDialogTitle className="text-viewer-title">{title}</ModalDialogTitle>
            <span className="text-viewer-count">{formatWordCount(wordCount)}</span>
            {editable ? (
              <span className="text-viewer-badge is-text">
                <Pencil size={11} aria-hidden="true" />
                Text
              </span>
            ) : (
              <span className="text-viewer-badge is-llm">
                <Bot size={11} aria-hidden="true" />
                LLM
              </span>
            )}
            <span className="text-viewer-spacer" />
            <button type="button" className="text-viewer-button" onClick={() => copy(text)}>
              {copied ? <Check size={14} className="text-viewer-copied" aria-hidden="true" /> : <Clipboard size={14} aria-hidden="true" />}
              {copied ? "Copied" : "Copy"}
            </button>
            <button type="button" className="text-viewer-button is-icon" aria-label="Close" onClick={onClose}>
              <X size={16} />
            </button>
          </header>
          {editable ? (
            <PlainTextEditor
              className="text-viewer-editor"
              value={text}
              placeholder="Type your text here..."
              aria-label={`${title} text`}
              autoFocus
              onChange={onTextChange}
            />
          ) : (
            <div className="text-viewer-body">
              <LargeText text={text} />
            </div>
          )}
        </div>
      </ModalDialogContent>
    </ModalDialog>
  );
}
