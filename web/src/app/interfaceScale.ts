// The interface scale is the web view's own zoom: the shell draws the whole page `scale` times
// its size. Unlike a transform or CSS zoom on an element, this keeps every length the page reads
// (pointer positions, element boxes, the window's size) in one unit, so the canvas, the menus
// and the dialogs place themselves right at every scale, and the page still fills the window.
import { errorText, hasBridge, invoke } from "../platform";

/** Asks the shell to draw the page at this scale; settles once it is in force or refused. */
export async function applyInterfaceScale(scale: number): Promise<void> {
  if (!hasBridge()) return;
  try {
    await invoke("plugin:webview|set_webview_zoom", { value: scale });
  } catch (e) {
    // The page stays usable at the size it has; nothing else depends on the scale.
    console.warn(`[scale] the interface scale ${scale} could not be applied: ${errorText(e)}`);
  }
}
