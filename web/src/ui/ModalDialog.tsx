// The page's modal dialog: overlay, centred content, header, footer. Closes on its close
// button, Escape, or a press outside the content, each calling onOpenChange(false). Wheel events
// stop at the dialog so nothing behind it scrolls or zooms.
import {
  createContext,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type HTMLAttributes,
  type ReactNode,
  type WheelEvent,
} from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import "./ModalDialog.css";

interface DialogContextValue {
  close(): void;
  titleId: string;
  descriptionId: string;
}
const DialogContext = createContext<DialogContextValue | null>(null);

function useDialog(): DialogContextValue {
  const value = useContext(DialogContext);
  if (!value) throw new Error("ModalDialog parts must be used inside ModalDialog");
  return value;
}

// Open dialogs, innermost last: Escape closes only the innermost one.
const openDialogs: symbol[] = [];

export interface ModalDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  children: ReactNode;
}

export function ModalDialog({ open, onOpenChange, children }: ModalDialogProps) {
  const titleId = useId();
  const descriptionId = useId();
  const onOpenChangeRef = useRef(onOpenChange);
  onOpenChangeRef.current = onOpenChange;

  useEffect(() => {
    if (!open) return;
    const token = Symbol("dialog");
    openDialogs.push(token);
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || openDialogs.at(-1) !== token) return;
      event.preventDefault();
      event.stopPropagation();
      onOpenChangeRef.current(false);
    };
    document.addEventListener("keydown", onKeyDown, true);
    return () => {
      document.removeEventListener("keydown", onKeyDown, true);
      openDialogs.splice(openDialogs.indexOf(token), 1);
    };
  }, [open]);

  if (!open) return null;
  const context: DialogContextValue = { close: () => onOpenChangeRef.current(false), titleId, descriptionId };
  return <DialogContext.Provider value={context}>{children}</DialogContext.Provider>;
}

const stopWheel = (event: WheelEvent) => event.stopPropagation();

export interface ModalDialogContentProps extends HTMLAttributes<HTMLDivElement> {
  /** Maximum width in windows of 640 px and more (default 32rem). */
  wideMaxWidth?: string;
  showCloseButton?: boolean;
}

const FOCUSABLE = 'button:not([disabled]), [href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

export function ModalDialogContent({
  wideMaxWidth,
  showCloseButton = true,
  className,
  style,
  children,
  ...rest
}: ModalDialogContentProps) {
  const { close, titleId, descriptionId } = useDialog();
  const hiddenTitleId = useId();
  const contentRef = useRef<HTMLDivElement>(null);
  // Named by the visible title when there is one, else by the hidden "Dialog".
  const [hasTitle, setHasTitle] = useState(true);
  const [hasDescription, setHasDescription] = useState(true);
  useLayoutEffect(() => {
    setHasTitle(document.getElementById(titleId) !== null);
    setHasDescription(document.getElementById(descriptionId) !== null);
  }, [titleId, descriptionId]);

  // Keep focus inside while open; give it back where it was on close.
  useEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    const content = contentRef.current;
    if (content && !content.contains(document.activeElement)) content.focus();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Tab" || !content) return;
      const items = [...content.querySelectorAll<HTMLElement>(FOCUSABLE)];
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const first = items[0]!;
      const last = items[items.length - 1]!;
      if (event.shiftKey && document.activeElement === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && document.activeElement === last) {
        event.preventDefault();
        first.focus();
      }
    };
    content?.addEventListener("keydown", onKeyDown);
    return () => {
      content?.removeEventListener("keydown", onKeyDown);
      if (previous?.isConnected) previous.focus();
    };
  }, []);

  const contentStyle = { ...style, ...(wideMaxWidth ? { "--dialog-wide-max-width": wideMaxWidth } : {}) } as CSSProperties;
  return createPortal(
    <div className="dialog-layer" onWheel={stopWheel}>
      <div className="dialog-overlay" data-dialog-overlay="" onPointerDown={close} aria-hidden="true" />
      <div
        ref={contentRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={hasTitle ? titleId : hiddenTitleId}
        aria-describedby={hasDescription ? descriptionId : undefined}
        tabIndex={-1}
        className={`dialog-content${className ? ` ${className}` : ""}`}
        style={contentStyle}
        onWheel={stopWheel}
        {...rest}
      >
        <span id={hiddenTitleId} className="sr-only">
          Dialog
        </span>
        {children}
        {showCloseButton && (
          <button type="button" className="icon-btn dialog-close" aria-label="Close" onClick={close}>
            <X size={16} />
          </button>
        )}
      </div>
    </div>,
    // Inside #root, so dialogs follow the interface scale like everything else.
    document.getElementById("root") ?? document.body,
  );
}

export function ModalDialogHeader({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={`dialog-header${className ? ` ${className}` : ""}`} {...rest} />;
}

export function ModalDialogTitle({ className, ...rest }: HTMLAttributes<HTMLHeadingElement>) {
  const { titleId } = useDialog();
  return <h2 id={titleId} className={`dialog-title${className ? ` ${className}` : ""}`} {...rest} />;
}

export function ModalDialogDescription({ className, ...rest }: HTMLAttributes<HTMLParagraphElement>) {
  const { descriptionId } = useDialog();
  return <p id={descriptionId} className={`dialog-description${className ? ` ${className}` : ""}`} {...rest} />;
}

export interface ModalDialogFooterProps extends HTMLAttributes<HTMLDivElement> {
  showCloseButton?: boolean;
}

export function ModalDialogFooter({ showCloseButton = false, className, children, ...rest }: ModalDialogFooterProps) {
  const { close } = useDialog();
  return (
    <div className={`dialog-footer${className ? ` ${className}` : ""}`} {...rest}>
      {children}
      {showCloseButton && (
        <button type="button" className="btn btn-outline" onClick={close}>
          Close
        </button>
      )}
    </div>
  );
}
