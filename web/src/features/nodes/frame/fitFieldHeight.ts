// The prompt field grows with its text up to a cap. Fitting it reads the page's layout, so the
// fields that mount together (every node of a workflow that opens) are fitted together, in the
// coming frame before it is drawn: one layout for all of them rather than one each.

export function fitFieldHeight(field: HTMLTextAreaElement, maxHeight: number) {
  field.style.height = "auto";
  apply(field, field.scrollHeight, maxHeight);
}

const waiting = new Map<HTMLTextAreaElement, number>();

export function fitFieldHeightSoon(field: HTMLTextAreaElement, maxHeight: number) {
  if (waiting.size === 0) requestAnimationFrame(fitWaiting);
  waiting.set(field, maxHeight);
}

function fitWaiting() {
  const fields = [...waiting].filter(([field]) => field.isConnected);
  waiting.clear();
  for (const [field] of fields) field.style.height = "auto";
  const heights = fields.map(([field]) => field.scrollHeight);
  fields.forEach(([field, maxHeight], i) => apply(field, heights[i] ?? 0, maxHeight));
}

function apply(field: HTMLTextAreaElement, scrollHeight: number, maxHeight: number) {
  field.style.height = `${Math.min(scrollHeight, maxHeight)}px`;
  field.style.overflowY = scrollHeight > maxHeight ? "auto" : "hidden";
}
