// The Image node's full-window picture view: a click on the backdrop, the close button or
// Escape closes it; the wheel zooms the picture and never reaches the canvas.
import { useState, type MouseEvent, type WheelEvent } from "react";
import { ImageIcon, X } from "lucide-react";
import { ModalDialog, ModalDialogContent, ModalDialogTitle } from "../../ui";
import { zoomAfterWheel, zoomLabel } from "./lightboxZoom";
import "./nodes.css";

export interface ImageLightboxProps {
  src: string | undefined;
  onClose(): void;
}

export function ImageLightbox({ src, onClose }: ImageLightboxProps) {
  const [zoom, setZoom] = useState(1);
  const label = zoomLabel(zoom);
  const onWheel = (event: WheelEvent) => {
    event.stopPropagation();
    setZoom((z) => zoomAfterWheel(z, event.deltaY));
  };
  const onBackdrop = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onClose();
  };
  return (
    <ModalDialog open onOpenChange={(open: boolean) => !open && onClose()}>
      <ModalDialogContent className="lightbox nodrag nopan nowheel nokey" showCloseButton={false} onWheel={onWheel} onClick={onBackdrop}>
        <ModalDialogTitle className="sr-only">Image preview</ModalDialogTitle>
        {src ? (
          <img
            className="lightbox-image"
            src={src}
            alt="Fullscreen preview"
            draggable={false}
            style={{ transform: `scale(${zoom})` }}
          />
        ) : (
          <ImageIcon className="lightbox-placeholder" size={96} aria-hidden="true" />
        )}
        <button type="button" className="lightbox-close" aria-label="Close" onClick={onClose}>
          <X size={20} />
        </button>
        {label && <div className="lightbox-zoom">{label}</div>}
      </ModalDialogContent>
    </ModalDialog>
  );
}
