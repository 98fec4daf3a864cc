// Where the model menu's "Browse Fal Models" opens the model browser. The browser belongs to
// the models feature; until it offers one, choosing the entry opens nothing.
import type { ModelRef } from "../../../core/models";
import type { ModelBrowserKind } from "./kindSettings";

export interface NodeModelBrowserProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  kind: ModelBrowserKind;
  onSelect(ref: ModelRef): void;
}

export function NodeModelBrowser(_props: NodeModelBrowserProps) {
  return null;
}
