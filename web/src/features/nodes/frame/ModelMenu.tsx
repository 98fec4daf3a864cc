// The node's model drop-down: the kind's curated models as radio items, the current model
// first when it is not one of them, and "Browse Fal Models".
import { ChevronDown, Package } from "lucide-react";
import {
  findCuratedModel,
  modelIdOf,
  toModelSelectValue,
  type ModelChoice,
  type ModelRef,
} from "../../../core/models";
import { DropdownMenu, ModelIcon, type MenuEntry, type MenuRadioOption } from "../../../ui";

export interface ModelMenuProps {
  model: ModelRef;
  choices: readonly ModelChoice[];
  label: string;
  disabled: boolean;
  onSelect(value: string): void;
  onBrowse(): void;
}

export function modelMenuEntries({ model, choices, onSelect, onBrowse }: Omit<ModelMenuProps, "label" | "disabled">): MenuEntry[] {
  const options: (MenuRadioOption | { kind: "separator" })[] = [];
  if (!findCuratedModel(choices, model)) {
    const id = modelIdOf(model);
    options.push({ value: toModelSelectValue(model), label: id, textValue: id, icon: <ModelIcon model={model} className="menu-model-icon" /> });
    options.push({ kind: "separator" });
  }
  for (const choice of choices) {
    const value = toModelSelectValue(choice.model);
    options.push({ value, label: choice.label, textValue: choice.label, icon: <ModelIcon model={choice.model} className="menu-model-icon" /> });
  }
  return [
    { kind: "label", label: "Model" },
    { kind: "radio", value: toModelSelectValue(model), onValueChange: onSelect, options },
    { kind: "separator" },
    { label: "Browse Fal Models", icon: <Package size={14} />, onSelect: onBrowse },
  ];
}

export function ModelMenu(props: ModelMenuProps) {
  return (
    <DropdownMenu
      label="Model"
      triggerClassName="model-menu-trigger nodrag"
      disabled={props.disabled}
      align="start"
      items={modelMenuEntries(props)}
      trigger={
        <>
          <ModelIcon model={props.model} className="model-menu-icon" />
          <span className="model-menu-label">{props.label}</span>
          <ChevronDown size={12} />
        </>
      }
    />
  );
}
