// The entries of a drop-down or context menu, given as data and drawn with whichever menu
// primitive holds them: both share item, radio, label, separator and submenu parts.
import type { ReactNode, SyntheticEvent } from "react";
import * as Dropdown from "@radix-ui/react-dropdown-menu";
import * as Context from "@radix-ui/react-context-menu";
import { ChevronRight, Circle } from "lucide-react";
import { COLLISION_PADDING, KEYS_STAY_INSIDE, portalContainer } from "./portal";

export interface MenuItemEntry {
  kind?: "item";
  label: string;
  icon?: ReactNode;
  /** Drawn in red: an action that removes something. */
  danger?: boolean;
  disabled?: boolean;
  /** Extra left padding, to line up with items that have an icon or a radio dot. */
  inset?: boolean;
  onSelect(): void;
}

export interface MenuRadioOption {
  value: string;
  label: ReactNode;
  icon?: ReactNode;
  disabled?: boolean;
  /** What typing a letter matches, when `label` is not plain text. */
  textValue?: string;
}

export interface MenuRadioEntry {
  kind: "radio";
  /** The checked option's value; a value that no option has checks none. */
  value: string;
  onValueChange(value: string): void;
  options: (MenuRadioOption | { kind: "separator" })[];
  disabled?: boolean;
}

export interface MenuSubmenuEntry {
  kind: "submenu";
  label: string;
  icon?: ReactNode;
  disabled?: boolean;
  items: MenuEntry[];
}

export type MenuEntry =
  | MenuItemEntry
  | MenuRadioEntry
  | MenuSubmenuEntry
  | { kind: "label"; label: string }
  | { kind: "separator" };

type Parts = typeof Dropdown | typeof Context;

const stop = (event: SyntheticEvent) => event.stopPropagation();

/**
 * Events that would otherwise bubble through the React tree from the portal to whatever holds
 * the menu (a card that opens on click, a node). Pointer-down is left alone: the layers below
 * watch it on the document to tell a press outside from one inside.
 */
export const stopTreeEvents = {
  onClick: stop,
  onDoubleClick: stop,
  onContextMenu: stop,
  onKeyDown: stop,
};

const itemClass = (extra: string | false | undefined, inset?: boolean) =>
  ["menu-item", extra, inset && "menu-item-inset"].filter(Boolean).join(" ");

export function MenuEntries({ parts, entries }: { parts: Parts; entries: MenuEntry[] }) {
  const P = parts as typeof Dropdown;
  return entries.map((entry, i) => {
    switch (entry.kind) {
      case "separator":
        return <P.Separator key={i} className="menu-separator" />;
      case "label":
        return (
          <P.Label key={i} className="menu-label">
            {entry.label}
          </P.Label>
        );
      case "radio":
        return (
          <P.RadioGroup key={i} value={entry.value} onValueChange={entry.onValueChange}>
            {entry.options.map((option, j) =>
              "kind" in option ? (
                <P.Separator key={j} className="menu-separator" />
              ) : (
                <P.RadioItem
                  key={j}
                  value={option.value}
                  disabled={entry.disabled || option.disabled}
                  textValue={option.textValue}
                  className={itemClass("menu-radio-item")}
                >
                  <span className="menu-radio-box" aria-hidden="true">
                    <P.ItemIndicator>
                      <Circle size={8} fill="currentColor" />
                    </P.ItemIndicator>
                  </span>
                  {option.icon}
                  {option.label}
                </P.RadioItem>
              ),
            )}
          </P.RadioGroup>
        );
      case "submenu":
        return (
          <P.Sub key={i}>
            <P.SubTrigger disabled={entry.disabled} className={itemClass("menu-sub-trigger")}>
              {entry.icon}
              {entry.label}
              <ChevronRight size={14} className="menu-sub-chevron" aria-hidden="true" />
            </P.SubTrigger>
            <P.Portal container={portalContainer()}>
              <P.SubContent className={`menu-content ${KEYS_STAY_INSIDE}`} collisionPadding={COLLISION_PADDING} sideOffset={4} {...stopTreeEvents}>
                <MenuEntries parts={parts} entries={entry.items} />
              </P.SubContent>
            </P.Portal>
          </P.Sub>
        );
      default:
        return (
          <P.Item
            key={i}
            disabled={entry.disabled}
            className={itemClass(entry.danger && "menu-item-danger", entry.inset)}
            onSelect={entry.onSelect}
          >
            {entry.icon}
            {entry.label}
          </P.Item>
        );
    }
  });
}
