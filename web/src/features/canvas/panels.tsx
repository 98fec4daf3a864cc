// The panels that other features provide, in their slots on the canvas page.
import { memo } from "react";
import type { ModelRef } from "../../core/models";
import { GalleryPanel } from "../gallery";
import { ModelBrowser } from "../models";
import { ParameterPanel } from "../parameters";
import { useGalleryOpenStore } from "./galleryOpenStore";

export interface CanvasPanelsProps {
  browserOpen: boolean;
  onBrowserOpenChange(open: boolean): void;
  onModelChosen(ref: ModelRef): void;
  onBrowserShown(): void;
}

export const CanvasPanels = memo(function CanvasPanels({ browserOpen, onBrowserOpenChange, onModelChosen, onBrowserShown }: CanvasPanelsProps) {
  return (
    <>
      <ParameterPanel />
      <CanvasGallery />
      <ModelBrowser open={browserOpen} onOpenChange={onBrowserOpenChange} onSelect={onModelChosen} onShown={onBrowserShown} />
    </>
  );
});

/** The gallery alone follows its open state, so opening it redraws nothing else. */
function CanvasGallery() {
  const open = useGalleryOpenStore((state) => state.open);
  return <GalleryPanel open={open} onClose={useGalleryOpenStore.getState().close} />;
}
