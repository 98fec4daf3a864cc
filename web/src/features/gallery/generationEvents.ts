// The in-page notice that a generation was saved; the open gallery listens and reloads.
type Listener = () => void;
const listeners = new Set<Listener>();

/** Registers a listener; returns the function that removes it again. */
export function onGenerationSaved(listener: Listener): () => void {
  // A wrapper, so the same function registered twice is called twice and removed once per call.
  const entry: Listener = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

export function notifyGenerationSaved(): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (e) {
      console.error("[gallery] a listener of saved generations failed:", e);
    }
  }
}
