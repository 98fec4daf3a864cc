// The page's context menu: a right click (or the menu key) on the wrapped element opens a menu
// of entries at the pointer, instead of the web view's own menu. The same entries and look as
// the drop-down menu.
import type { ReactElement } from "react";
import * as Context from "@radix-ui/react-context-menu";
import { MenuEntries, stopTreeEvents, type MenuEntry } from "./menuEntries";
import { COLLISION_PADDING, KEYS_STAY_INSIDE, portalContainer } from "./portal";
import "./menu.css";

export interface ContextMenuProps {
  items: MenuEntry[];
  /** The one element that answers the right click; it must take a ref and pass on its props. */
  children: ReactElement;
  onOpenChange?(open: boolean): void;
  contentClassName?: string;
}

export function ContextMenu({ items, children, onOpenChange, contentClassName }: ContextMenuProps) {
  return (
    <Context.Root onOpenChange={onOpenChange}>
      <Context.Trigger asChild>
        {children}
      </Context.Trigger>
      <Context.Portal container={portalContainer()}>
        <Context.Content
          className={`menu-content ${KEYS_STAY_INSIDE}${contentClassName ? ` ${contentClassName}` : ""}`}
          collisionPadding={COLLISION_PADDING}
          {...stopTreeEvents}
        >
          <MenuEntries parts={Context} entries={items} />
        </Context.Content>
      </Context.Portal>
    </Context.Root>
  );
}
