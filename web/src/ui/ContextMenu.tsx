// The page's context menu: a right click (or the menu key) on the wrapped element opens a menu
// of entries at the pointer, instead of the web view's own menu. The same entries and look as
// the drop-down menu.
import type { KeyboardEvent, ReactElement } from "react";
import * as Context from "@radix-ui/react-context-menu";
import { MenuEntries, stopTreeEvents, type MenuEntry } from "./menuEntries";
import { COLLISION_PADDING, KEYS_STAY_INSIDE, portalContainer } from "./portal";
import { keepFocusAnEntryMoved, noteMenuOpened } from "./focusReturn";
import "./menu.css";

export interface ContextMenuProps {
  items: MenuEntry[];
  /** The one element that answers the right click; it must take a ref and pass on its props. */
  children: ReactElement;
  onOpenChange?(open: boolean): void;
  contentClassName?: string;
}

/**
 * The menu key and Shift+F10 open the menu at the element's centre: the web view does not turn
 * them into a context-menu event on every platform. Answers whether the key was one of them.
 */
export function openContextMenuFromKeyboard(event: KeyboardEvent<HTMLElement>): boolean {
  if (event.key !== "ContextMenu" && !(event.shiftKey && event.key === "F10")) return false;
  event.preventDefault();
  const box = event.currentTarget.getBoundingClientRect();
  event.currentTarget.dispatchEvent(
    new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2 }),
  );
  return true;
}

const openFromKeyboard = (event: KeyboardEvent<HTMLElement>) => void openContextMenuFromKeyboard(event);

export function ContextMenu({ items, children, onOpenChange, contentClassName }: ContextMenuProps) {
  return (
    <Context.Root
      onOpenChange={(open) => {
        if (open) noteMenuOpened(document.activeElement);
        onOpenChange?.(open);
      }}
    >
      <Context.Trigger asChild onKeyDown={openFromKeyboard}>
        {children}
      </Context.Trigger>
      <Context.Portal container={portalContainer()}>
        <Context.Content
          className={`menu-content ${KEYS_STAY_INSIDE}${contentClassName ? ` ${contentClassName}` : ""}`}
          collisionPadding={COLLISION_PADDING}
          onCloseAutoFocus={keepFocusAnEntryMoved}
          {...stopTreeEvents}
        >
          <MenuEntries parts={Context} entries={items} />
        </Context.Content>
      </Context.Portal>
    </Context.Root>
  );
}
