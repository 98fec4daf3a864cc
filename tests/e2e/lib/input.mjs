// Real pointer, wheel and key input through WebDriver actions, so the page sees the events a
// user makes (mouse moves in steps, so drag thresholds and hover states behave as with a hand).

import { waitFor } from "./webdriver.mjs";

export const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
export const Keys = { CONTROL: "\uE009", SHIFT: "\uE008", ESCAPE: "\uE00C", ENTER: "\uE007", BACKSPACE: "\uE003" };

export const find = (session, css) =>
  waitFor(() => session.command("POST", "/element", { using: "css selector", value: css }).then((e) => e[ELEMENT]), {
    what: css,
  });

export const click = async (session, css) => session.command("POST", `/element/${await find(session, css)}/click`, {});

/** The centre of the first element matching `css`, in viewport pixels. */
export const centreOf = (session, css) =>
  waitFor(
    () =>
      session.execute(
        `const e = document.querySelector(arguments[0]); if (!e) return null;
         const r = e.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
        css,
      ),
    { what: css },
  );

async function perform(session, actions) {
  await session.command("POST", "/actions", { actions });
  await session.command("DELETE", "/actions");
}

/** Presses at `from`, moves to `to` in `steps` moves over `durationMs`, and releases. */
export function drag(session, from, to, { steps = 12, durationMs = 300, pointerType = "mouse" } = {}) {
  const moves = [];
  for (let i = 1; i <= steps; i++) {
    moves.push({
      type: "pointerMove",
      origin: "viewport",
      x: Math.round(from.x + ((to.x - from.x) * i) / steps),
      y: Math.round(from.y + ((to.y - from.y) * i) / steps),
      duration: Math.round(durationMs / steps),
    });
  }
  return perform(session, [
    {
      type: "pointer",
      id: pointerType,
      parameters: { pointerType },
      actions: [
        { type: "pointerMove", origin: "viewport", x: from.x, y: from.y, duration: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pause", duration: 50 },
        ...moves,
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
}

export function clickAt(session, point) {
  return perform(session, [
    {
      type: "pointer",
      id: "mouse",
      parameters: { pointerType: "mouse" },
      actions: [
        { type: "pointerMove", origin: "viewport", x: point.x, y: point.y, duration: 0 },
        { type: "pointerDown", button: 0 },
        { type: "pointerUp", button: 0 },
      ],
    },
  ]);
}

/** Keys pressed in order, then released in reverse: chord(session, Keys.CONTROL, "z"). */
export function chord(session, ...keys) {
  return perform(session, [
    {
      type: "key",
      id: "keyboard",
      actions: [...keys.map((value) => ({ type: "keyDown", value })), ...[...keys].reverse().map((value) => ({ type: "keyUp", value }))],
    },
  ]);
}

/** Text typed key by key into whatever has the focus. */
export function typeKeys(session, text) {
  return perform(session, [
    { type: "key", id: "keyboard", actions: [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) },
  ]);
}

export function wheel(session, point, deltaY, deltaX = 0) {
  return perform(session, [
    { type: "wheel", id: "wheel", actions: [{ type: "scroll", origin: "viewport", x: point.x, y: point.y, deltaX, deltaY }] },
  ]);
}
