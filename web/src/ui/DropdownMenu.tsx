// A small accessible drop-down menu: a trigger button and a list of items, opened below the
// trigger and aligned to its end. Arrow keys move, Escape or a press outside closes. Events
// inside never reach the element that holds the menu (a card that opens on click, say).
import { useEffect, useId, useRef, useState, type ReactNode, type SyntheticEvent } from "react";
import "./DropdownMenu.css";

export type MenuEntry =
  | { kind?: "item"; label: string; icon?: ReactNode; danger?: boolean; onSelect(): void }
  | { kind: "separator" };

export interface DropdownMenuProps {
  /** Accessible label of the trigger. */
  label: string;
  trigger: ReactNode;
  items: MenuEntry[];
  triggerClassName?: string;
  onOpenChange?(open: boolean): void;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function DropdownMenu({ label, trigger, items, triggerClassName, onOpenChange }: DropdownMenuProps) {
  const [open, setOpen] = useState(false);
  const onOpenChangeRef = useRef(onOpenChange);
  onOpenChangeRef.current = onOpenChange;
  useEffect(() => onOpenChangeRef.current?.(open), [open]);
  const menuId = useId();
  const rootRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    const onPointerDown = (event: PointerEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => document.removeEventListener("pointerdown", onPointerDown, true);
  }, [open]);

  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) triggerRef.current?.focus();
  };

  const onMenuKeyDown = (event: React.KeyboardEvent) => {
    event.stopPropagation();
    const entries = [...(menuRef.current?.querySelectorAll<HTMLElement>('[role="menuitem"]') ?? [])];
    const index = entries.indexOf(document.activeElement as HTMLElement);
    if (event.key === "Escape") {
      event.preventDefault();
      close(true);
    } else if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      entries[(index + step + entries.length) % entries.length]?.focus();
    } else if (event.key === "Tab") {
      close(false);
    }
  };

  return (
    <div className="menu-root" ref={rootRef} onClick={stop} onDoubleClick={stop} onKeyDown={stop}>
      <button
        ref={triggerRef}
        type="button"
        className={triggerClassName}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        data-state={open ? "open" : "closed"}
        onClick={() => setOpen((o) => !o)}
        onKeyDown={(event) => {
          if (event.key === "ArrowDown") {
            event.preventDefault();
            setOpen(true);
          }
        }}
      >
        {trigger}
      </button>
      {open && (
        <div id={menuId} ref={menuRef} role="menu" className="menu-content" onKeyDown={onMenuKeyDown}>
          {items.map((item, i) =>
            item.kind === "separator" ? (
              <div key={i} role="separator" className="menu-separator" />
            ) : (
              <button
                key={i}
                type="button"
                role="menuitem"
                tabIndex={-1}
                className={`menu-item${item.danger ? " menu-item-danger" : ""}`}
                onClick={() => {
                  close(false);
                  item.onSelect();
                }}
              >
                {item.icon}
                {item.label}
              </button>
            ),
          )}
        </div>
      )}
    </div>
  );
}
