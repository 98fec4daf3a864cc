// The kinds offered where a dragged output was released on empty canvas.
import { useEffect, useRef } from "react";
import type { NodeKind } from "../../core/graph";
import { NodeKindIcons } from "./nodeIcons";

export const AddNodeMenuEntries: readonly { kind: NodeKind; label: string; colour: string }[] = [
  { kind: "ImageNode", label: "Image", colour: "violet" },
  { kind: "VideoNode", label: "Video", colour: "emerald" },
  { kind: "TextNode", label: "Text", colour: "blue" },
  { kind: "AudioNode", label: "Audio", colour: "orange" },
  { kind: "MediaUploadNode", label: "Media Upload", colour: "amber" },
];

export interface AddNodeMenuProps {
  /** Where the menu's top-left corner sits, in the page's own coordinates. */
  position: { x: number; y: number };
  onSelect(kind: NodeKind): void;
  onClose(): void;
}

export function AddNodeMenu({ position, onSelect, onClose }: AddNodeMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    menuRef.current?.querySelector<HTMLElement>("button")?.focus({ preventScroll: true });
    const onPress = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("mousedown", onPress);
    window.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  return (
    <div ref={menuRef} className="add-node-menu" role="menu" aria-label="Add Node" style={{ left: position.x, top: position.y }}>
      <div className="add-node-heading">Add Node</div>
      {AddNodeMenuEntries.map(({ kind, label, colour }) => {
        const Icon = NodeKindIcons[kind];
        return (
          <button key={kind} type="button" role="menuitem" className="add-node-entry" onClick={() => onSelect(kind)}>
            <span className={`add-node-icon solid-${colour}`}>
              <Icon size={14} aria-hidden="true" />
            </span>
            {label}
          </button>
        );
      })}
    </div>
  );
}
