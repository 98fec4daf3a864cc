// The searchable list of node kinds beside the left rail, and the model import entry.
import { Search } from "lucide-react";
import { memo, useEffect, useRef, useState } from "react";
import type { NodeKind } from "../../core/graph";
import { ImportIcon, NodeKindIcons } from "./nodeIcons";
import { filterPalette, type PaletteNodeEntry, type PaletteToolEntry } from "./palette";
import "./NodePalette.css";

export interface NodePaletteProps {
  isOpen: boolean;
  onOpenChange(open: boolean): void;
  onAddNode(kind: NodeKind): void;
  onImportFromFal(): void;
}

const FOCUS_DELAY_MS = 50;
/** Presses on the rail's toggle are the toggle's business, not a press outside. */
export const PALETTE_TOGGLE_ATTRIBUTE = "data-palette-toggle";

export const NodePalette = memo(function NodePalette({ isOpen, onOpenChange, onAddNode, onImportFromFal }: NodePaletteProps) {
  const [search, setSearch] = useState("");
  const panelRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!isOpen) return;
    setSearch("");
    const focus = setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    const onPress = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (panelRef.current?.contains(target) || target?.closest?.(`[${PALETTE_TOGGLE_ATTRIBUTE}]`)) return;
      onOpenChange(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onOpenChange(false);
    };
    // Listening from the next turn on, so the press that opened the palette does not close it.
    const start = setTimeout(() => document.addEventListener("mousedown", onPress));
    window.addEventListener("keydown", onKey);
    return () => {
      clearTimeout(focus);
      clearTimeout(start);
      document.removeEventListener("mousedown", onPress);
      window.removeEventListener("keydown", onKey);
    };
  }, [isOpen, onOpenChange]);

  if (!isOpen) return null;
  const matches = filterPalette(search);
  const hasNodes = matches.generate.length + matches.input.length > 0;
  const nothing = !hasNodes && matches.toolbox.length === 0;

  const nodeEntry = (entry: PaletteNodeEntry) => {
    const Icon = NodeKindIcons[entry.type];
    return (
      <button
        key={entry.type}
        type="button"
        className={`palette-entry tint-${entry.colour}`}
        aria-keyshortcuts={entry.shortcut}
        onClick={() => {
          onAddNode(entry.type);
          onOpenChange(false);
        }}
      >
        <span className="palette-icon">
          <Icon size={16} aria-hidden="true" />
        </span>
        <span className="palette-text">
          <span className="palette-label">{entry.label}</span>
          <span className="palette-description">{entry.description}</span>
        </span>
        <kbd className="palette-key" aria-hidden="true">
          {entry.shortcut}
        </kbd>
      </button>
    );
  };
  const toolEntry = (entry: PaletteToolEntry) => (
    <button
      key={entry.id}
      type="button"
      className={`palette-entry tint-${entry.colour}`}
      onClick={onImportFromFal}
    >
      <span className="palette-icon">
        <ImportIcon size={16} aria-hidden="true" />
      </span>
      <span className="palette-text">
        <span className="palette-label">{entry.label}</span>
        <span className="palette-description">{entry.description}</span>
      </span>
    </button>
  );

  return (
    <div className="node-palette" ref={panelRef} role="region" aria-label="Add Node">
      <div className="palette-search">
        <Search size={14} aria-hidden="true" />
        <input
          ref={inputRef}
          type="text"
          placeholder="Search nodes…"
          aria-label="Search nodes"
          value={search}
          onChange={(event) => setSearch(event.target.value)}
        />
      </div>
      <div className="palette-list">
        {matches.generate.length > 0 && (
          <section>
            <h3 className="palette-section">Generate</h3>
            {matches.generate.map(nodeEntry)}
          </section>
        )}
        {matches.input.length > 0 && (
          <section>
            <h3 className="palette-section">Input</h3>
            {matches.input.map(nodeEntry)}
          </section>
        )}
        {matches.toolbox.length > 0 && (
          <section>
            {hasNodes && <div className="palette-divider" />}
            <h3 className="palette-section">Toolbox</h3>
            {matches.toolbox.map(toolEntry)}
          </section>
        )}
        {nothing && (
          <div className="palette-empty">
            <Search size={20} aria-hidden="true" />
            <span>No nodes match “{search}”</span>
          </div>
        )}
      </div>
    </div>
  );
});
