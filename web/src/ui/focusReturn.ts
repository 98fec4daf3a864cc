// Where the focus goes when a menu closes. A menu gives it back to the element it came from,
// unless the entry it ran moved it somewhere else (a field opened for renaming, a dialog): taking
// it back would close that field or leave the dialog. A dialog opened by a menu entry returns the
// focus, when it closes, to where the menu would have, since the entry is gone by then.

/** The element the open menu gives the focus back to (one menu is open at a time). */
let openMenuOrigin: HTMLElement | null = null;

export function noteMenuOpened(origin: Element | null) {
  openMenuOrigin = origin instanceof HTMLElement ? origin : null;
}

/** For a menu's close-auto-focus event: leaves the focus where an entry put it. */
export function keepFocusAnEntryMoved(event: Event) {
  const active = document.activeElement;
  if (active && active !== document.body && active.isConnected && !active.closest('[role="menu"]')) event.preventDefault();
}

/** The element a dialog opening now gives the focus back to when it closes. */
export function focusOrigin(): HTMLElement | null {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement)) return null;
  return active.closest('[role="menu"]') ? openMenuOrigin : active;
}
