// The panels that other features provide, in their slots on the canvas page.
import type { ModelRef } from "../../core/models";
import { GalleryPanel } from "../gallery";
import { ModelBrowser } from "../models";
import { ParameterPanel } from "../parameters";

export interface CanvasPanelsProps {
  galleryOpen: boolean;
  onCloseGallery(): void;
  browserOpen: boolean;
  onBrowserOpenChange(open: boolean): void;
  onModelChosen(ref: ModelRef): void;
}

export function CanvasPanels({ galleryOpen, onCloseGallery, browserOpen, onBrowserOpenChange, onModelChosen }: CanvasPanelsProps) {
  return (
    <>
      <ParameterPanel />
      <GalleryPanel open={galleryOpen} onClose={onCloseGallery} />
      <ModelBrowser open={browserOpen} onOpenChange={onBrowserOpenChange} onSelect={onModelChosen} />
    </>
  );
}
