// The page's one toast area, bottom right. A toast goes after its duration; the time stops
// while the pointer is over the area, while focus is in it and while the window is in the
// background. F8 moves focus to the area; a swipe to the right dismisses a toast.
// Toasts are not a dismissable layer: Escape dismisses a toast only when focus is in it, so a
// toast that appears over an open dialog or menu never takes that layer's Escape.
import { useEffect, useRef, useState, type CSSProperties, type KeyboardEvent, type PointerEvent } from "react";
import { CircleAlert, CircleCheck, X } from "lucide-react";
import { DEFAULT_TOAST_DURATION_MS, useToastStore, type Toast } from "./toast";
import { STAYS_REACHABLE } from "./reachable";
import "./Toaster.css";

const HOTKEY = "F8";
const SWIPE_THRESHOLD_PX = 50;
const ANNOUNCE_MS = 1000;

/** Calls `onDone` once `duration` ms have run while not paused; pausing keeps what is left. */
function useRunningTimer(duration: number, paused: boolean, onDone: () => void) {
  const left = useRef(duration);
  const done = useRef(onDone);
  done.current = onDone;
  useEffect(() => {
    if (paused || !Number.isFinite(duration)) return;
    const started = Date.now();
    const timer = setTimeout(() => done.current(), Math.max(0, left.current));
    return () => {
      clearTimeout(timer);
      left.current -= Date.now() - started;
    };
  }, [paused, duration]);
}

function ToastItem({ toast, paused, onFocusArea }: { toast: Toast; paused: boolean; onFocusArea(): void }) {
  const dismiss = useToastStore((s) => s.dismiss);
  const item = useRef<HTMLLIElement>(null);
  const swipeStart = useRef<number | null>(null);
  const [swipe, setSwipe] = useState<{ state: "move" | "cancel"; x: number } | null>(null);
  const close = () => {
    // Focus that was in the toast stays in the area instead of falling to the page.
    if (item.current?.contains(document.activeElement)) onFocusArea();
    dismiss(toast.id);
  };
  useRunningTimer(toast.duration ?? DEFAULT_TOAST_DURATION_MS, paused, close);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };
  const onPointerDown = (event: PointerEvent) => {
    if (event.button !== 0 || (event.target as Element).closest("button")) return;
    swipeStart.current = event.clientX;
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };
  const onPointerMove = (event: PointerEvent) => {
    if (swipeStart.current === null) return;
    const x = Math.max(0, event.clientX - swipeStart.current);
    if (x > 2) setSwipe({ state: "move", x });
  };
  const onPointerUp = (event: PointerEvent) => {
    if (swipeStart.current === null) return;
    const x = event.clientX - swipeStart.current;
    swipeStart.current = null;
    if (x >= SWIPE_THRESHOLD_PX) close();
    else setSwipe(swipe ? { state: "cancel", x: 0 } : null);
  };

  const Icon = toast.kind === "success" ? CircleCheck : CircleAlert;
  return (
    <li
      ref={item}
      tabIndex={0}
      className={`toast toast-${toast.kind}`}
      data-state="open"
      data-swipe={swipe?.state}
      style={swipe ? ({ "--toast-swipe-x": `${swipe.x}px` } as CSSProperties) : undefined}
      onKeyDown={onKeyDown}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => {
        swipeStart.current = null;
        setSwipe(null);
      }}
    >
      <Icon size={16} className="toast-icon" aria-hidden="true" />
      <div className="toast-text">
        <div className="toast-title">{toast.title}</div>
        {toast.description && <div className="toast-description">{toast.description}</div>}
      </div>
      {toast.action && (
        <button
          type="button"
          className="btn btn-outline toast-action"
          onClick={() => {
            toast.action?.onClick();
            close();
          }}
        >
          {toast.action.label}
        </button>
      )}
      <button type="button" className="icon-btn toast-close" aria-label="Dismiss" onClick={close}>
        <X size={14} />
      </button>
    </li>
  );
}

const textOf = (t: Toast) => [t.title, t.description].filter(Boolean).join(" ");

/** Says each new toast once through a live region: errors at once, successes when the reader is free. */
function Announcer({ toasts }: { toasts: Toast[] }) {
  const said = useRef(new Set<number>());
  const [current, setCurrent] = useState<Toast | null>(null);
  const fresh = toasts.find((t) => !said.current.has(t.id));
  useEffect(() => {
    if (!fresh) return;
    said.current.add(fresh.id);
    // After a frame, so the reader sees the text arrive in a region that already exists.
    const frame = requestAnimationFrame(() => setCurrent(fresh));
    return () => cancelAnimationFrame(frame);
  }, [fresh]);
  useEffect(() => {
    if (!current) return;
    const timer = setTimeout(() => setCurrent(null), ANNOUNCE_MS);
    return () => clearTimeout(timer);
  }, [current]);
  return (
    <>
      <div className="sr-only" role="status" aria-live="polite" aria-atomic="true" {...{ [STAYS_REACHABLE]: "" }}>
        {current?.kind === "success" ? textOf(current) : ""}
      </div>
      <div className="sr-only" role="alert" aria-live="assertive" aria-atomic="true" {...{ [STAYS_REACHABLE]: "" }}>
        {current?.kind === "error" ? textOf(current) : ""}
      </div>
    </>
  );
}

export function Toaster() {
  const toasts = useToastStore((s) => s.toasts);
  const area = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLOListElement>(null);
  const [pointerOver, setPointerOver] = useState(false);
  const [focusInside, setFocusInside] = useState(false);
  const [background, setBackground] = useState(false);

  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (event.key === HOTKEY && !event.altKey && !event.ctrlKey && !event.metaKey && !event.shiftKey) list.current?.focus();
    };
    const onBlur = () => setBackground(true);
    const onFocus = () => setBackground(false);
    document.addEventListener("keydown", onKeyDown);
    window.addEventListener("blur", onBlur);
    window.addEventListener("focus", onFocus);
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("focus", onFocus);
    };
  }, []);

  const hasToasts = toasts.length > 0;
  const paused = pointerOver || focusInside || background;
  return (
    <>
      <div
        ref={area}
        role="region"
        aria-label={`Notifications (${HOTKEY})`}
        tabIndex={-1}
        // A modal dialog leaves the area reachable (its content is hidden from screen readers otherwise).
        {...{ [STAYS_REACHABLE]: "" }}
        style={{ pointerEvents: hasToasts ? undefined : "none" }}
        onPointerMove={() => setPointerOver(true)}
        onPointerLeave={() => setPointerOver(false)}
        onFocus={() => setFocusInside(true)}
        onBlur={(event) => {
          if (!area.current?.contains(event.relatedTarget as Node | null)) setFocusInside(false);
        }}
      >
        <ol
          ref={list}
          className="toaster"
          tabIndex={-1}
          onKeyDown={(event) => {
            // Escape on the area itself (reached by F8) clears it.
            if (event.key !== "Escape" || event.target !== list.current || !hasToasts) return;
            event.preventDefault();
            event.stopPropagation();
            for (const t of toasts) useToastStore.getState().dismiss(t.id);
          }}
        >
          {toasts.map((t) => (
            <ToastItem key={t.id} toast={t} paused={paused} onFocusArea={() => list.current?.focus()} />
          ))}
        </ol>
      </div>
      <Announcer toasts={toasts} />
    </>
  );
}
