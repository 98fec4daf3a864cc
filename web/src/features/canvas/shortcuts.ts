// The canvas's key table. The first matching row decides; keys are compared by the character
// they produce, Space by its physical key.
import type { NodeKind } from "../../core/graph";

export type ShortcutAction =
  | { type: "spaceDown" }
  | { type: "undo" }
  | { type: "redo" }
  | { type: "selectAll" }
  | { type: "duplicate" }
  | { type: "fitView" }
  | { type: "addNode"; kind: NodeKind };

export interface KeyPress {
  key: string;
  code: string;
  repeat: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

export interface Shortcut {
  action: ShortcutAction;
  /** The web view's own meaning of the key (select all, bookmark, ...) must not also run. */
  preventDefault: boolean;
}

const ADD_KEYS: Record<string, NodeKind> = {
  i: "ImageNode",
  v: "VideoNode",
  t: "TextNode",
  a: "AudioNode",
  u: "MediaUploadNode",
};

export function shortcutFor(press: KeyPress): Shortcut | undefined {
  const mod = press.ctrlKey || press.metaKey;
  const prevented = (action: ShortcutAction): Shortcut => ({ action, preventDefault: true });
  if (press.code === "Space" && !press.repeat) return { action: { type: "spaceDown" }, preventDefault: false };
  if (mod && press.key === "z" && !press.shiftKey) return prevented({ type: "undo" });
  if (mod && ((press.shiftKey && press.key === "Z") || press.key === "y")) return prevented({ type: "redo" });
  if (mod && press.key === "a") return prevented({ type: "selectAll" });
  if (mod && (press.key === "d" || press.key === "D")) return prevented({ type: "duplicate" });
  if (mod || press.altKey) return undefined;
  if (press.key === "f" || press.key === "F") return { action: { type: "fitView" }, preventDefault: false };
  const kind = press.key.length === 1 ? ADD_KEYS[press.key.toLowerCase()] : undefined;
  return kind ? { action: { type: "addNode", kind }, preventDefault: false } : undefined;
}

/**
 * Text boxes keep their keys; so does any open modal dialog, and an open menu, whose letters
 * pick its entries.
 */
export function isKeyForPage(target: EventTarget | null, doc: Document): boolean {
  if (target instanceof HTMLElement) {
    const tag = target.tagName;
    if (tag === "INPUT" || tag === "TEXTAREA" || target.isContentEditable) return false;
    if (target.closest('[role="menu"]')) return false;
  }
  return !doc.querySelector('[role="dialog"], [data-dialog-overlay]');
}

/** Elements that a Space release presses when they have the focus. */
export function isButton(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && (target.tagName === "BUTTON" || target.getAttribute("role") === "button");
}
