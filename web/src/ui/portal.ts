// Where floating layers (dialogs, menus, popovers, tooltips) are drawn: inside #root, beside the
// page they belong to.
export function portalContainer(): HTMLElement {
  return document.getElementById("root") ?? document.body;
}

/** Room kept between a floating layer and the window's edges when it is moved to fit. */
export const COLLISION_PADDING = 8;

/**
 * Marks a layer whose key presses belong to it: the canvas library's document-wide keys (Delete,
 * Backspace and the like on the selected nodes) pass over events from inside an element with it.
 */
export const KEYS_STAY_INSIDE = "nokey";
