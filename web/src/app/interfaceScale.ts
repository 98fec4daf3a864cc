// Draws the whole interface `scale` times its size while still filling the window exactly:
// the root element is scaled from its top-left corner and made 1/scale as wide and high.

/** Applies the scale to #root; returns the function that puts the style sheet's size back. */
export function applyInterfaceScale(scale: number, doc: Document = document): () => void {
  const root = doc.getElementById("root");
  if (!root) return () => {};
  // No transform at all at 1: a transformed root makes every frame dearer to paint.
  root.style.transform = scale === 1 ? "" : `scale(${scale})`;
  root.style.transformOrigin = "top left";
  root.style.width = `${100 / scale}%`;
  root.style.height = `${100 / scale}%`;
  return () => {
    root.style.transform = "";
    root.style.transformOrigin = "";
    root.style.width = "";
    root.style.height = "";
  };
}
