// The page's drop-down menu: a trigger button and a menu of entries (items, radio choices,
// labels, separators, submenus) drawn in #root, placed beside the trigger and moved to stay in
// the window. Arrow keys move, typing a letter jumps, Escape or a press outside closes. Clicks
// and keys inside never reach the element that holds the menu (a card that opens on click).
// Until the trigger is first focused or pressed, it is a plain button of the same look and name,
// and the primitive is not mounted (see approach.ts); a press on it opens the menu as the
// primitive's own trigger would.
import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type PointerEvent, type ReactNode, type SyntheticEvent } from "react";
import * as Dropdown from "@radix-ui/react-dropdown-menu";
import { useApproach } from "./approach";
import { MenuEntries, stopTreeEvents, type MenuEntry } from "./menuEntries";
import { COLLISION_PADDING, KEYS_STAY_INSIDE, portalContainer } from "./portal";
import { keepFocusAnEntryMoved, noteMenuOpened } from "./focusReturn";
import "./menu.css";

export type { MenuEntry, MenuItemEntry, MenuRadioEntry, MenuRadioOption, MenuSubmenuEntry } from "./menuEntries";

export interface DropdownMenuProps {
  /** Accessible label of the trigger. */
  label: string;
  /** What the trigger button shows. */
  trigger: ReactNode;
  items: MenuEntry[];
  triggerClassName?: string;
  /** The trigger's tooltip text (its title). */
  triggerTitle?: string;
  disabled?: boolean;
  /** Called whenever the menu opens or closes. */
  onOpenChange?(open: boolean): void;
  /** Opens and closes the menu from outside; leave unset to let the trigger do it. */
  open?: boolean;
  /** Which edge of the trigger the menu lines up with (default "end"). */
  align?: "start" | "center" | "end";
  side?: "top" | "right" | "bottom" | "left";
  /** Gap between trigger and menu in px (default 4). */
  sideOffset?: number;
  contentClassName?: string;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function DropdownMenu({
  label,
  trigger,
  items,
  triggerClassName,
  triggerTitle,
  disabled,
  onOpenChange,
  open: openProp,
  align = "end",
  side = "bottom",
  sideOffset = 4,
  contentClassName,
}: DropdownMenuProps) {
  const [openState, setOpenState] = useState(false);
  // The primitive opens on a press; a click that no press came before (from assistive
  // technology, or element.click()) opens and closes the menu too.
  const pressed = useRef(false);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const open = openProp ?? openState;
  const setOpen = (next: boolean) => {
    if (next) noteMenuOpened(triggerRef.current);
    setOpenState(next);
    onOpenChange?.(next);
  };

  const { armed, arm, standIn: approach } = useApproach(triggerRef);
  // A key or a click that reached the stand-in is given again to the primitive's trigger, once
  // the primitive listens (its effects run before this one).
  const replay = useRef<(trigger: HTMLButtonElement) => void>(undefined);
  useEffect(() => {
    const again = replay.current;
    replay.current = undefined;
    if (armed && again && triggerRef.current) again(triggerRef.current);
  }, [armed]);

  // Opened from outside, it mounts at once.
  if (!armed && !open) {
    const standIn = {
      onFocus: approach.onFocus,
      onPointerUp: approach.onPointerUp,
      onPointerCancel: approach.onPointerCancel,
      onPointerDown: (event: PointerEvent) => {
        approach.onPointerDown();
        arm(false);
        // The primitive opens on a left press; the click that follows it is the press's own.
        if (event.button === 0 && !event.ctrlKey) {
          event.preventDefault();
          pressed.current = true;
          setOpen(true);
        }
      },
      onClick: (event: MouseEvent) => {
        stop(event);
        if (pressed.current) return;
        replay.current = (trigger) => trigger.click();
        arm(false);
      },
      onKeyDown: (event: KeyboardEvent) => {
        stop(event);
        if (!["Enter", " ", "ArrowDown"].includes(event.key)) return;
        event.preventDefault();
        const { key } = event;
        replay.current = (trigger) => trigger.dispatchEvent(new window.KeyboardEvent("keydown", { key, bubbles: true, cancelable: true }));
        arm(true);
      },
    };
    return (
      <button
        ref={triggerRef}
        type="button"
        className={triggerClassName}
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={false}
        data-state="closed"
        title={triggerTitle}
        disabled={disabled}
        onDoubleClick={stop}
        {...standIn}
      >
        {trigger}
      </button>
    );
  }

  return (
    <Dropdown.Root open={open} onOpenChange={setOpen}>
      <Dropdown.Trigger
        ref={triggerRef}
        type="button"
        className={triggerClassName}
        aria-label={label}
        title={triggerTitle}
        disabled={disabled}
        onPointerDown={() => (pressed.current = true)}
        onClick={(event) => {
          stop(event);
          if (!pressed.current) setOpen(!open);
          pressed.current = false;
        }}
        onDoubleClick={stop}
        onKeyDown={stop}
      >
        {trigger}
      </Dropdown.Trigger>
      <Dropdown.Portal container={portalContainer()}>
        <Dropdown.Content
          className={`menu-content ${KEYS_STAY_INSIDE}${contentClassName ? ` ${contentClassName}` : ""}`}
          align={align}
          side={side}
          sideOffset={sideOffset}
          collisionPadding={COLLISION_PADDING}
          onCloseAutoFocus={keepFocusAnEntryMoved}
          {...stopTreeEvents}
        >
          <MenuEntries parts={Dropdown} entries={items} />
        </Dropdown.Content>
      </Dropdown.Portal>
    </Dropdown.Root>
  );
}
