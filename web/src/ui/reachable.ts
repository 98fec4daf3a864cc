// What a modal dialog leaves to screen readers and to the focus. While a dialog is open the rest
// of the page is hidden from screen readers, except areas marked STAYS_REACHABLE (the
// notifications, reached by F8), which both kinds of dialog leave visible.

/** Marks an area a modal dialog leaves visible and reachable. */
export const STAYS_REACHABLE = "data-stays-reachable";

const reachableAreas = () => [...document.querySelectorAll(`[${STAYS_REACHABLE}]`)];
/** Never drawn and not in the accessibility tree: nothing to hide. */
const SKIPPED = new Set(["link", "meta", "noscript", "script", "style", "template"]);

/** Hides from screen readers every element beside the paths from `container` to `shown`. */
function hideBeside(container: Element, shown: Element[], hidden: Element[]) {
  const onPath = new Set<Element>();
  for (const element of shown) {
    for (let node: Element | null = element; node && node !== container; node = node.parentElement) onPath.add(node);
  }
  const walk = (parent: Element) => {
    for (const child of parent.children) {
      if (shown.includes(child)) continue;
      if (onPath.has(child)) walk(child);
      else if (!SKIPPED.has(child.localName) && child.getAttribute("aria-hidden") !== "true") {
        child.setAttribute("aria-hidden", "true");
        hidden.push(child);
      }
    }
  };
  walk(container);
}

/** Hides everything in the page but `kept` and the reachable areas; answers the undo. */
export function hideAllBut(kept: Element[]): () => void {
  const hidden: Element[] = [];
  hideBeside(document.body, [...kept, ...reachableAreas()], hidden);
  return () => hidden.forEach((element) => element.removeAttribute("aria-hidden"));
}

/**
 * Shows the reachable areas again after a dialog primitive has hidden the page around it, keeping
 * the rest hidden; answers the undo. The primitive shows what it hid when its dialog goes.
 */
export function revealReachableAreas(): () => void {
  const hidden: Element[] = [];
  for (const area of reachableAreas()) {
    let top: Element | null = null;
    for (let node: Element | null = area; node && node !== document.body; node = node.parentElement) {
      if (node.getAttribute("aria-hidden") === "true") top = node;
    }
    if (!top) continue;
    top.removeAttribute("aria-hidden");
    if (top !== area) hideBeside(top, [area], hidden);
  }
  return () => hidden.forEach((element) => element.removeAttribute("aria-hidden"));
}
