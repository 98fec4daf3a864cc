// The page's context menu: a right click (or the menu key) on the wrapped element opens a menu
// of entries at the pointer, instead of the web view's own menu. The same entries and look as
// the drop-down menu.
import { cloneElement, useLayoutEffect, useRef, useState, type KeyboardEvent, type MouseEvent as ReactMouseEvent, type ReactElement } from "react";
import { createPortal } from "react-dom";
import * as Context from "@radix-ui/react-context-menu";
import { both } from "./approach";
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

type Point = { x: number; y: number };

/**
 * The primitive mounts at the first right click (see approach.ts), with its trigger an empty
 * anchor beside the page: each right click on the element is handed to it at the same point, so
 * the element itself is never drawn again and keeps its focus.
 */
export function ContextMenu({ items, children, onOpenChange, contentClassName }: ContextMenuProps) {
  const anchor = useRef<HTMLSpanElement>(null);
  const [armed, setArmed] = useState(false);
  const waiting = useRef<Point | null>(null);
  const openAt = ({ x, y }: Point) =>
    anchor.current?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: x, clientY: y }));
  useLayoutEffect(() => {
    const point = waiting.current;
    waiting.current = null;
    if (armed && point) openAt(point);
  }, [armed]);

  const own = children.props as { onContextMenu?(event: ReactMouseEvent): void; onKeyDown?(event: KeyboardEvent<HTMLElement>): void };
  const element = cloneElement(children as ReactElement<typeof own>, {
    onContextMenu: both(own.onContextMenu, (event: ReactMouseEvent) => {
      if (event.defaultPrevented) return;
      event.preventDefault();
      const point = { x: event.clientX, y: event.clientY };
      if (armed) openAt(point);
      else {
        waiting.current = point;
        setArmed(true);
      }
    }),
    onKeyDown: both(own.onKeyDown, openFromKeyboard),
  });
  if (!armed) return <>{element}</>;
  return (
    <>
      {element}
      {createPortal(
        <Context.Root
          onOpenChange={(open) => {
            if (open) noteMenuOpened(document.activeElement);
            onOpenChange?.(open);
          }}
        >
          {/* The right click was the element's: the holders around it have seen it already. */}
          <Context.Trigger asChild onContextMenu={stopTree}>
            <span ref={anchor} className="context-menu-anchor" aria-hidden="true" />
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
        </Context.Root>,
        portalContainer(),
      )}
    </>
  );
}

const stopTree = (event: ReactMouseEvent) => event.stopPropagation();
