// The page's modal dialog: overlay, centred content, header, footer. Closes on its close
// button, Escape, or a press outside the content, each calling onOpenChange(false). While open,
// the page behind it is inert: focus stays inside, screen readers see only the dialog, and
// wheel events stop at the dialog so nothing behind it scrolls or zooms.
import {
  useEffect,
  useRef,
  type CSSProperties,
  type HTMLAttributes,
  type ReactNode,
  type WheelEvent,
} from "react";
import * as Dialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { KEYS_STAY_INSIDE, portalContainer } from "./portal";
import { focusOrigin } from "./focusReturn";
import { revealReachableAreas } from "./reachable";
import "./ModalDialog.css";

export interface ModalDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  children: ReactNode;
}

export function ModalDialog({ open, onOpenChange, children }: ModalDialogProps) {
  return (
    <Dialog.Root open={open} onOpenChange={onOpenChange}>
      {children}
    </Dialog.Root>
  );
}

const stopWheel = (event: WheelEvent) => event.stopPropagation();

/**
 * Drawn inside the open dialog: once the primitive has hidden the page around it (its effect
 * runs after this one, in the same pass), the reachable areas are shown again.
 */
function KeepReachableAreas() {
  useEffect(() => {
    let undo: (() => void) | undefined;
    let gone = false;
    queueMicrotask(() => {
      if (!gone) undo = revealReachableAreas();
    });
    return () => {
      gone = true;
      undo?.();
    };
  }, []);
  return null;
}

export interface ModalDialogContentProps extends HTMLAttributes<HTMLDivElement> {
  /** Maximum width in windows of 640 px and more (default 32rem). */
  wideMaxWidth?: string;
  showCloseButton?: boolean;
}

export function ModalDialogContent({
  wideMaxWidth,
  showCloseButton = true,
  className,
  style,
  children,
  ...rest
}: ModalDialogContentProps) {
  // Focus goes back where it was when the dialog opened (the dialog has no trigger of its own).
  const opener = useRef<HTMLElement | null>(null);
  const contentStyle = { ...style, ...(wideMaxWidth ? { "--dialog-wide-max-width": wideMaxWidth } : {}) } as CSSProperties;
  return (
    <Dialog.Portal container={portalContainer()}>
      <Dialog.Overlay className="dialog-overlay" data-dialog-overlay="" onWheel={stopWheel} />
      <Dialog.Content
        className={`dialog-content ${KEYS_STAY_INSIDE}${className ? ` ${className}` : ""}`}
        style={contentStyle}
        onWheel={stopWheel}
        onOpenAutoFocus={() => (opener.current = focusOrigin())}
        onCloseAutoFocus={(event) => {
          event.preventDefault();
          if (opener.current?.isConnected) opener.current.focus();
        }}
        // The name when it has no title; a title, when there is one, names it instead.
        aria-label="Dialog"
        {...rest}
      >
        <KeepReachableAreas />
        {children}
        {showCloseButton && (
          <Dialog.Close className="icon-btn dialog-close" aria-label="Close" title="Close">
            <X size={16} />
          </Dialog.Close>
        )}
      </Dialog.Content>
    </Dialog.Portal>
  );
}

export function ModalDialogHeader({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={`dialog-header${className ? ` ${className}` : ""}`} {...rest} />;
}

export function ModalDialogTitle({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) {
  return <Dialog.Title className={`dialog-title${className ? ` ${className}` : ""}`} {...rest} />;
}

export function ModalDialogDescription({ className, ...rest }: HTMLAttributes<HTMLParagraphElement>) {
  return <Dialog.Description className={`dialog-description${className ? ` ${className}` : ""}`} {...rest} />;
}

export interface ModalDialogFooterProps extends HTMLAttributes<HTMLDivElement> {
  showCloseButton?: boolean;
}

export function ModalDialogFooter({ showCloseButton = false, className, children, ...rest }: ModalDialogFooterProps) {
  return (
    <div className={`dialog-footer${className ? ` ${className}` : ""}`} {...rest}>
      {children}
      {showCloseButton && (
        <Dialog.Close type="button" className="btn btn-outline">
          Close
        </Dialog.Close>
      )}
    </div>
  );
}
