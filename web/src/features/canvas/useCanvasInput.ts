// The page's listeners while the canvas is shown: keys on the window, the wheel on the element
// around the canvas, and the watcher that lets the selection rectangle select edges.
import { useEffect, useRef, type RefObject } from "react";
import { useWorkflowStore } from "../projects";
import { isButton, isKeyForPage, shortcutFor, type ShortcutAction } from "./shortcuts";
import { wheelViewport } from "./wheel";
import type { Viewport } from "../../core/graph";

export function useCanvasKeys(run: (action: ShortcutAction) => void, onSpaceUp: () => void) {
  const runRef = useRef(run);
  runRef.current = run;
  const upRef = useRef(onSpaceUp);
  upRef.current = onSpaceUp;
  useEffect(() => {
    // A button keeps the focus after a pointer pressed it, and Space on a focused button presses it
    // again on release: Space held to pan must not do that. A button reached by the keyboard still
    // takes Space as usual. (The focus of a press lands within the press's own mousedown.)
    let pressing = false;
    let pointerFocused: EventTarget | null = null;
    const onMouseDown = () => {
      pressing = true;
      setTimeout(() => (pressing = false));
    };
    const onFocusIn = (event: FocusEvent) => {
      pointerFocused = pressing ? event.target : null;
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isKeyForPage(event.target, document)) return;
      // Auto-repeats included: any Space press would arm the button for its release.
      if (event.code === "Space" && isButton(event.target) && event.target === pointerFocused) event.preventDefault();
      const shortcut = shortcutFor(event);
      if (!shortcut) return;
      if (shortcut.preventDefault) event.preventDefault();
      runRef.current(shortcut.action);
    };
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.code === "Space") upRef.current();
    };
    // A Space released while another window had the focus never reaches this one.
    const onBlur = () => upRef.current();
    window.addEventListener("mousedown", onMouseDown, true);
    window.addEventListener("focusin", onFocusIn, true);
    window.addEventListener("keydown", onKeyDown);
    window.addEventListener("keyup", onKeyUp);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("blur", onBlur);
      window.removeEventListener("mousedown", onMouseDown, true);
      window.removeEventListener("focusin", onFocusIn, true);
      window.removeEventListener("keydown", onKeyDown);
      window.removeEventListener("keyup", onKeyUp);
    };
  }, []);
}

export interface WheelTarget {
  getViewport(): Viewport;
  setViewport(viewport: Viewport): void;
}

const NO_WHEEL_CLASS = "nowheel";

/** Wheel events that the canvas's own pinch zoom did not take. */
/** `onChange` records the new view as an edit; the canvas itself is moved here. */
export function useCanvasWheel(wrapper: RefObject<HTMLElement | null>, target: WheelTarget, onChange: (next: Viewport) => void) {
  const ref = useRef({ target, onChange });
  ref.current = { target, onChange };
  useEffect(() => {
    const element = wrapper.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      // Scrollable text inside a node keeps its wheel (the canvas's own gestures skip it too).
      if (event.target instanceof Element && event.target.closest(`.${NO_WHEEL_CLASS}`)) return;
      event.preventDefault();
      const box = (element.querySelector(".react-flow") ?? element).getBoundingClientRect();
      const next = wheelViewport(ref.current.target.getViewport(), event, {
        x: event.clientX - box.left,
        y: event.clientY - box.top,
      });
      ref.current.target.setViewport(next);
      ref.current.onChange(next);
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [wrapper]);
}

const edgesOf = () => useWorkflowStore.getState().edges;

const overlaps = (a: DOMRect, b: DOMRect) => a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;

/**
 * While the canvas's selection rectangle exists, every drawn edge whose main path overlaps it
 * is selected as well; nothing is deselected here. Off in pan mode.
 */
export function useEdgeRectangleSelection(
  wrapper: RefObject<HTMLElement | null>,
  enabled: boolean,
  select: (ids: ReadonlySet<string>) => void,
) {
  const selectRef = useRef(select);
  selectRef.current = select;
  useEffect(() => {
    const element = wrapper.current;
    if (!element || !enabled) return;
    let frame = 0;
    const tick = () => {
      frame = 0;
      const rectangle = element.querySelector(".react-flow__selection");
      if (!rectangle) return;
      frame = requestAnimationFrame(tick);
      const box = rectangle.getBoundingClientRect();
      if (box.width < 2 && box.height < 2) return;
      const hit = new Set<string>();
      for (const path of element.querySelectorAll<SVGPathElement>("path.react-flow__edge-path[id]")) {
        if (overlaps(path.getBoundingClientRect(), box)) hit.add(path.id);
      }
      if (hit.size === 0) return;
      if (edgesOf().every((e) => !hit.has(e.id) || e.selected)) return;
      selectRef.current(hit);
    };
    const observer = new MutationObserver(() => {
      if (!frame && element.querySelector(".react-flow__selection")) frame = requestAnimationFrame(tick);
    });
    observer.observe(element, { childList: true, subtree: true });
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
    };
  }, [wrapper, enabled]);
}
