// Menus mount their primitive only once their element is first approached: pointed
// at, focused or pressed. A canvas or a gallery draws hundreds of them, each a share of the first
// frame's cost, and few are ever opened. Mounting the primitive draws the element again, so a
// focus that arrived on the stand-in moves to the element that replaced it, and the element is
// never replaced between a press and its click (the click would be lost).
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { flushSync } from "react-dom";

export interface Approach {
  /** Whether the primitive is mounted. */
  armed: boolean;
  /** Mounts the primitive now; `focused` when the focus is on the stand-in, to move it over. */
  arm(focused: boolean): void;
  /** For the stand-in: mounts the primitive once the pointer or the focus arrives. */
  standIn: {
    onPointerEnter(event: { pointerType: string; currentTarget: EventTarget }): void;
    onFocus(event: { currentTarget: EventTarget }): void;
    onPointerDown(): void;
    onPointerUp(): void;
    onPointerCancel(): void;
  };
}

export function useApproach(element: RefObject<HTMLElement | null>): Approach {
  const [armed, setArmed] = useState(false);
  const moveFocus = useRef(false);
  const pressing = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  useLayoutEffect(() => {
    const el = element.current;
    if (!armed || !el) return;
    if (moveFocus.current) el.focus({ preventScroll: true });
    moveFocus.current = false;
  }, [armed, element]);

  const arm = (focused: boolean) => {
    if (focused) moveFocus.current = true;
    setArmed(true);
  };
  // In a task of its own, drawn at once, and after any press in progress has had its click.
  const armSoon = (standIn: EventTarget) => {
    clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      if (pressing.current) return armSoon(standIn);
      if (!(standIn instanceof Element) || !standIn.isConnected) return;
      const focused = document.activeElement === standIn;
      flushSync(() => arm(focused));
    });
  };
  const pressEnded = () => void setTimeout(() => (pressing.current = false));
  return {
    armed,
    arm,
    standIn: {
      onPointerEnter(event) {
        // Touch opens menus on its own press.
        if (event.pointerType === "touch") return;
        armSoon(event.currentTarget);
      },
      onFocus: (event) => armSoon(event.currentTarget),
      onPointerDown: () => void (pressing.current = true),
      onPointerUp: pressEnded,
      onPointerCancel: pressEnded,
    },
  };
}

type Handler<E> = ((event: E) => void) | undefined;

/** Calls the element's own handler, then ours. */
export function both<E>(own: Handler<E>, ours: (event: E) => void): (event: E) => void {
  return (event) => {
    own?.(event);
    ours(event);
  };
}
