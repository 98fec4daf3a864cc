// Menus and tooltips mount their primitive only once their element is first approached: pointed
// at, focused or pressed. A canvas or a gallery draws hundreds of them, each a share of the first
// frame's cost, and few are ever opened. Mounting the primitive draws the element again, so a
// focus that arrived on the stand-in moves to the element that replaced it.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";

export interface Approach {
  /** Whether the primitive is mounted. */
  armed: boolean;
  /** Mounts the primitive; `focused` when the focus is on the stand-in, to move it over. */
  arm(focused: boolean): void;
}

export function useApproach(element: RefObject<HTMLElement | null>): Approach {
  const [armed, setArmed] = useState(false);
  const moveFocus = useRef(false);
  useLayoutEffect(() => {
    if (!armed || !moveFocus.current) return;
    moveFocus.current = false;
    element.current?.focus({ preventScroll: true });
  }, [armed, element]);
  const arm = (focused: boolean) => {
    if (focused) moveFocus.current = true;
    setArmed(true);
  };
  return { armed, arm };
}

type Handler<E> = ((event: E) => void) | undefined;

/** Calls the element's own handler, then ours. */
export function both<E>(own: Handler<E>, ours: (event: E) => void): (event: E) => void {
  return (event) => {
    own?.(event);
    ours(event);
  };
}
