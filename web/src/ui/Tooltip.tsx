// A short text shown beside an element while the pointer rests on it or it has keyboard focus,
// drawn in #root and moved to stay in the window. Tooltips share one provider (UiProvider in
// the root layout), so moving from one to the next shows the next at once; outside it (a view
// tested alone) each tooltip brings its own.
import { createContext, useContext, type ReactElement, type ReactNode } from "react";
import * as TooltipPrimitive from "@radix-ui/react-tooltip";
import { COLLISION_PADDING, portalContainer } from "./portal";
import "./tooltip.css";

const TOOLTIP_DELAY_MS = 400;
const ProviderMounted = createContext(false);

/** The page's one provider of shared state for the primitives; mounted once, around everything. */
export function UiProvider({ children }: { children: ReactNode }) {
  return (
    <TooltipPrimitive.Provider delayDuration={TOOLTIP_DELAY_MS}>
      <ProviderMounted.Provider value={true}>{children}</ProviderMounted.Provider>
    </TooltipPrimitive.Provider>
  );
}

export interface TooltipProps {
  /** The text; nothing (null, undefined, "") shows no tooltip. */
  content: ReactNode;
  /**
   * The one element it describes; it must take a ref and pass on its props. A disabled button
   * gets no pointer events: wrap it in a <span> to give it a tooltip.
   */
  children: ReactElement;
  side?: "top" | "right" | "bottom" | "left";
  align?: "start" | "center" | "end";
}

export function Tooltip({ content, children, side = "top", align = "center" }: TooltipProps) {
  const provided = useContext(ProviderMounted);
  if (content === null || content === undefined || content === "") return children;
  const tooltip = (
    <TooltipPrimitive.Root>
      <TooltipPrimitive.Trigger asChild>{children}</TooltipPrimitive.Trigger>
      <TooltipPrimitive.Portal container={portalContainer()}>
        <TooltipPrimitive.Content
          className="tooltip-content"
          side={side}
          align={align}
          sideOffset={4}
          collisionPadding={COLLISION_PADDING}
        >
          {content}
        </TooltipPrimitive.Content>
      </TooltipPrimitive.Portal>
    </TooltipPrimitive.Root>
  );
  return provided ? tooltip : <TooltipPrimitive.Provider delayDuration={TOOLTIP_DELAY_MS}>{tooltip}</TooltipPrimitive.Provider>;
}
