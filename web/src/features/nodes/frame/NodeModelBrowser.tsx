// The model browser that the model menu's "Browse Fal Models" opens, for the node's kind.
import type { ModelRef } from "../../../core/models";
import { ModelBrowser } from "../../models";
import type { ModelBrowserKind } from "./kindSettings";

export interface NodeModelBrowserProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  kind: ModelBrowserKind;
  onSelect(ref: ModelRef): void;
}

export function NodeModelBrowser({ open, onOpenChange, kind, onSelect }: NodeModelBrowserProps) {
  // Mounted only while open: a closed browser keeps no search state and starts no requests.
  if (!open) return null;
  return <ModelBrowser open onOpenChange={onOpenChange} kind={kind} onSelect={onSelect} />;
}
