// The kinds offered where a dragged output was released on empty canvas.
import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent as ReactKeyboardEvent } from "react";
import type { NodeKind } from "../../core/graph";
import { KIND_COLORS, UPLOAD_COLOR } from "./kindColors";
import { NodeKindIcons } from "./nodeIcons";

export const AddNodeMenuEntries: readonly { kind: NodeKind; label: string; colour: string }[] = [
  { kind: "ImageNode", label: "Image", colour: KIND_COLORS.ImageNode },
  { kind: "VideoNode", label: "Video", colour: KIND_COLORS.VideoNode },
  { kind: "TextNode", label: "Text", colour: KIND_COLORS.TextNode },
  { kind: "AudioNode", label: "Audio", colour: KIND_COLORS.AudioNode },
  { kind: "MediaUploadNode", label: "Media Upload", colour: UPLOAD_COLOR },
];

interface Size {
  width: number;
  height: number;
}

/**
 * The menu's top-left corner: the given point, moved left or up only as far as it takes to keep
 * the whole menu in the window, so a wire dropped near an edge still offers every entry.
 */
export function menuCorner(point: { x: number; y: number }, menu: Size, area: Size): { x: number; y: number } {
  return {
    x: Math.max(0, Math.min(point.x, area.width - menu.width)),
    y: Math.max(0, Math.min(point.y, area.height - menu.height)),
  };
}

/** The window in the page's own units. */
function pageArea(): Size {
  const root = document.getElementById("root");
  return root ? { width: root.clientWidth, height: root.clientHeight } : { width: window.innerWidth, height: window.innerHeight };
}

export interface AddNodeMenuProps {
  /** Where the menu's top-left corner sits, in the page's own coordinates. */
  position: { x: number; y: number };
  onSelect(kind: NodeKind): void;
  onClose(): void;
}

export function AddNodeMenu({ position, onSelect, onClose }: AddNodeMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [corner, setCorner] = useState(position);
  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (menu) setCorner(menuCorner(position, { width: menu.offsetWidth, height: menu.offsetHeight }, pageArea()));
  }, [position]);
  // The first entry has the focus as soon as the menu is there, so the keys work on it at once.
  useLayoutEffect(() => {
    menuRef.current?.querySelector<HTMLElement>("button")?.focus({ preventScroll: true });
  }, []);
  useEffect(() => {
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

  // A menu moves between its entries with the arrows (Home and End to the ends), wrapping round.
  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const entries = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="menuitem"]')];
    const at = entries.indexOf(document.activeElement as HTMLElement);
    const next = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: entries.length - 1 }[event.key];
    if (next === undefined || entries.length === 0) return;
    event.preventDefault();
    entries[(next + entries.length) % entries.length]?.focus();
  };

  return (
    <div ref={menuRef} className="add-node-menu" role="menu" aria-label="Add Node" style={{ left: corner.x, top: corner.y }} onKeyDown={onKeyDown}>
      <div className="add-node-heading">Add Node</div>
      {AddNodeMenuEntries.map(({ kind, label, colour }) => {
        const Icon = NodeKindIcons[kind];
        return (
          <button key={kind} type="button" role="menuitem" className="add-node-entry" onClick={() => onSelect(kind)}>
            <span className="add-node-icon" style={{ background: colour }}>
              <Icon size={14} aria-hidden="true" />
            </span>
            {label}
          </button>
        );
      })}
    </div>
  );
}
