// A floating panel beside a trigger or at a point of the window (where a drag ended, say),
// drawn in #root and moved to stay in the window. Escape or a press outside closes it.
import { useMemo, type ReactElement, type ReactNode } from "react";
import * as PopoverPrimitive from "@radix-ui/react-popover";
import { stopTreeEvents } from "./menuEntries";
import { COLLISION_PADDING, KEYS_STAY_INSIDE, portalContainer } from "./portal";
import { keepFocusAnEntryMoved } from "./focusReturn";
import "./popover.css";

export interface PopoverProps {
  /** Controls the panel from outside; leave unset to let the trigger open and close it. */
  open?: boolean;
  onOpenChange?(open: boolean): void;
  /** The one element that opens the panel; it must take a ref and pass on its props. */
  trigger?: ReactElement;
  /** A point in window coordinates (a pointer event's clientX and clientY) to place the panel at. */
  anchorPoint?: { x: number; y: number };
  side?: "top" | "right" | "bottom" | "left";
  align?: "start" | "center" | "end";
  /** Gap between anchor and panel in px (default 4; 0 puts a corner on the point). */
  sideOffset?: number;
  /** Accessible name of the panel. */
  label?: string;
  className?: string;
  /** Where focus goes on opening: the first focusable inside (default) or nowhere. */
  focusOnOpen?: boolean;
  children: ReactNode;
}

export function Popover({
  open,
  onOpenChange,
  trigger,
  anchorPoint,
  side = "bottom",
  align = "start",
  sideOffset = 4,
  label,
  className,
  focusOnOpen = true,
  children,
}: PopoverProps) {
  const x = anchorPoint?.x;
  const y = anchorPoint?.y;
  const virtualRef = useMemo(
    () =>
      x === undefined || y === undefined
        ? undefined
        : { current: { getBoundingClientRect: () => DOMRect.fromRect({ x, y, width: 0, height: 0 }) } },
    [x, y],
  );
  return (
    <PopoverPrimitive.Root open={open} onOpenChange={onOpenChange}>
      {trigger && <PopoverPrimitive.Trigger asChild>{trigger}</PopoverPrimitive.Trigger>}
      {virtualRef && <PopoverPrimitive.Anchor virtualRef={virtualRef} />}
      <PopoverPrimitive.Portal container={portalContainer()}>
        <PopoverPrimitive.Content
          className={`popover-content ${KEYS_STAY_INSIDE}${className ? ` ${className}` : ""}`}
          side={side}
          align={align}
          sideOffset={sideOffset}
          collisionPadding={COLLISION_PADDING}
          aria-label={label}
          onOpenAutoFocus={focusOnOpen ? undefined : (event) => event.preventDefault()}
          onCloseAutoFocus={keepFocusAnEntryMoved}
          {...stopTreeEvents}
        >
          {children}
        </PopoverPrimitive.Content>
      </PopoverPrimitive.Portal>
    </PopoverPrimitive.Root>
  );
}
