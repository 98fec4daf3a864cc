// A model's provider logo, or nothing when the provider has none.
import "./ModelIcon.css";
import { parseModelSelectValue, providerIcon, type ModelRef } from "../core/models";

export function ModelIcon({ model, className = "model-icon" }: { model: ModelRef | string; className?: string }) {
  const ref = typeof model === "string" ? parseModelSelectValue(model) : model;
  const icon = ref ? providerIcon(ref) : undefined;
  if (!icon) return null;
  return <img src={icon.url} alt="" draggable={false} className={`${className}${icon.mono ? " model-icon-mono" : ""}`} />;
}
