// A modal dialog for content that holds no menus, popovers or tooltips of its own: the look and
// the rules of ModalDialog (Escape, the corner ✕ or a click on the backdrop close it; focus stays
// inside and goes back on close; screen readers see only the dialog; wheel events stop at it),
// mounted in one pass. Without a GPU every frame is painted on the CPU, and the general
// primitive's layers, two-pass portal and page-wide pointer-events switch cost a dialog that
// covers the window about half of its opening time.
import { useEffect, useRef, useState, type HTMLAttributes, type KeyboardEvent, type ReactNode, type WheelEvent } from "react";
import { createPortal } from "react-dom";
import { X } from "lucide-react";
import { KEYS_STAY_INSIDE, portalContainer } from "./portal";
import { focusOrigin } from "./focusReturn";
import { hideAllBut, STAYS_REACHABLE } from "./reachable";
import "./ModalDialog.css";

export interface LightModalDialogProps extends HTMLAttributes<HTMLDivElement> {
  open: boolean;
  onOpenChange(open: boolean): void;
  /** The dialog's accessible name. */
  label: string;
  showCloseButton?: boolean;
  children: ReactNode;
}

/** Escape and the focus belong to the latest open dialog, the last one in the page. */
function isLatest(element: HTMLElement): boolean {
  const open = document.querySelectorAll('[role="dialog"][aria-modal="true"][data-state="open"]');
  return open[open.length - 1] === element;
}

const REACHABLE = `[${STAYS_REACHABLE}]`;
const TABBABLE = "button, [href], input, select, textarea, [tabindex]";

function tabbables(container: HTMLElement): HTMLElement[] {
  return [...container.querySelectorAll<HTMLElement>(TABBABLE)].filter(
    (element) =>
      element.tabIndex >= 0 &&
      !(element as HTMLButtonElement).disabled &&
      !element.closest("[hidden]") &&
      getComputedStyle(element).visibility !== "hidden",
  );
}

function focusFirst(container: HTMLElement) {
  const first = tabbables(container)[0];
  if (!first) return container.focus({ preventScroll: true });
  first.focus({ preventScroll: true });
  if (first instanceof HTMLInputElement) first.select();
}

const stopWheel = (event: WheelEvent) => event.stopPropagation();

export function LightModalDialog({
  open,
  onOpenChange,
  label,
  showCloseButton = true,
  className,
  children,
  onKeyDown,
  ...rest
}: LightModalDialogProps) {
  const content = useRef<HTMLDivElement>(null);
  const close = useRef(onOpenChange);
  close.current = onOpenChange;
  // Kept after closing until the fade-out has ended.
  const [mounted, setMounted] = useState(open);
  if (open && !mounted) setMounted(true);

  useEffect(() => {
    const element = content.current;
    if (!open || !element) return;
    const opener = focusOrigin();
    const showOthers = hideAllBut([element]);
    focusFirst(element);
    const onEscape = (event: globalThis.KeyboardEvent) => {
      // A key already handled (a nested field's own Escape) is not the dialog's.
      if (event.key !== "Escape" || event.defaultPrevented || !isLatest(element)) return;
      event.preventDefault();
      close.current(false);
    };
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      // Areas left reachable on purpose (the notifications, reached by F8) keep the focus.
      if (!isLatest(element) || element.contains(target) || target?.closest(REACHABLE)) return;
      focusFirst(element);
    };
    document.addEventListener("keydown", onEscape);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      document.removeEventListener("keydown", onEscape);
      document.removeEventListener("focusin", onFocusIn);
      showOthers();
      if (opener?.isConnected) opener.focus({ preventScroll: true });
    };
  }, [open]);

  // After closing, unmounted once the fade-out has ended (at once when nothing animates).
  useEffect(() => {
    const element = content.current;
    if (open || !mounted) return;
    const animation = element ? getComputedStyle(element).animationName : "";
    if (!element || !animation || animation === "none") {
      setMounted(false);
      return;
    }
    const ended = (event: AnimationEvent) => event.target === element && setMounted(false);
    element.addEventListener("animationend", ended);
    element.addEventListener("animationcancel", ended);
    return () => {
      element.removeEventListener("animationend", ended);
      element.removeEventListener("animationcancel", ended);
    };
  }, [open, mounted]);

  // Tab and Shift+Tab go round the dialog's own controls.
  const keepTabInside = (event: KeyboardEvent<HTMLDivElement>) => {
    onKeyDown?.(event);
    const element = content.current;
    if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey || !element || event.defaultPrevented) return;
    const items = tabbables(element);
    const first = items[0];
    const last = items.at(-1);
    const active = document.activeElement;
    if (!first || !last) event.preventDefault();
    else if (event.shiftKey && (active === first || active === element)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    }
  };

  if (!mounted) return null;
  const state = open ? "open" : "closed";
  return createPortal(
    <>
      <div className="dialog-overlay" data-dialog-overlay="" data-state={state} onWheel={stopWheel} onClick={() => close.current(false)} />
      <div
        ref={content}
        role="dialog"
        aria-modal="true"
        aria-label={label}
        tabIndex={-1}
        data-state={state}
        className={`dialog-content ${KEYS_STAY_INSIDE}${className ? ` ${className}` : ""}`}
        onWheel={stopWheel}
        onKeyDown={keepTabInside}
        {...rest}
      >
        {children}
        {showCloseButton && (
          <button type="button" className="icon-btn dialog-close" aria-label="Close" title="Close" onClick={() => close.current(false)}>
            <X size={16} />
          </button>
        )}
      </div>
    </>,
    portalContainer(),
  );
}
