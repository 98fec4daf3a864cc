// The panels that other features provide, in their slots on the canvas page.
import type { ModelRef } from "../../core/models";

export interface CanvasPanelsProps {
  galleryOpen: boolean;
  onCloseGallery(): void;
  browserOpen: boolean;
  onBrowserOpenChange(open: boolean): void;
  onModelChosen(ref: ModelRef): void;
}

export function CanvasPanels(_props: CanvasPanelsProps) {
  return null;
}
