// What an end-to-end test does in the window, as a user would: find things by role, label or
// text; click, type, press keys and drag through WebDriver actions (real input events, with
// modifier keys held where asked); turn the wheel; wait; take screenshots. Every e2e file uses
// this module instead of writing its own click or find. `launchApp()` hands out `app.page`.
//
// Locators (plain objects; a `name`, `label` or `text` is an exact string after white space is
// collapsed, or a RegExp):
//   { role: "button", name: "New" }          role, explicit or implied by the element (button,
//                                            link, textbox, searchbox, heading, dialog, menu,
//                                            menuitem, menuitemradio, progressbar, img, ...;
//                                            a RegExp such as /^menuitem(radio)?$/ matches several)
//   { role: "heading", level: 1 }            headings by level
//   { label: "Workflow name" }               any element named so (aria-label, aria-labelledby,
//                                            a <label>, or a field's placeholder)
//   { text: "No workflows yet" }             the innermost elements whose text is this
//   { css: "#root" }                         last resort, where nothing a user sees would do
//   ...plus { within: <locator or element> } to search inside one element only.
// Only what a user can perceive matches: nothing hidden, nothing under aria-hidden or inert
// (so while a modal dialog or a menu is open, only its content is found: read what you need of
// the page behind it, a trigger's rect say, before opening it).
//
// Targets of actions: a locator or an element (its centre); { x, y }, a point of the viewport
// in CSS pixels; or { at: <locator or element>, x, y }, an offset from the element's centre.
//
// Page methods (all async):
//   find(locator, { timeout })    the one match, waiting until there is exactly one
//   findAll(locator)              every match now (no waiting)
//   exists(locator)               whether something matches now
//   names(locator)                accessible names of every match now
//   texts(locator)                texts of every match now
//   waitForGone(locator)          until nothing matches
//   waitFor(probe, { timeout, what })  until probe() returns something truthy (also exported)
//   waitForPath(path)             until location.pathname is path
//   settled(target)               until its animations and transitions have finished; the element
//   click(target, { modifiers, button, count })   modifiers: ["Control", "Shift", "Alt", "Meta"];
//                                 fails when something else is drawn over the element's centre
//   doubleClick(target, opts), rightClick(target, opts), hover(target)
//   drag(from, to, { modifiers, steps, durationMs, button, pointerType })  press, move in steps,
//                                 release; pointerType "touch" drags with a finger
//   dragThrough(from, points, { stepMs })   press, one pointer move to each point, release
//   dragWithSystemPointer(from, to, { steps, stepMs })   HTML drag and drop, with the X pointer
//   wheel(target, { deltaX, deltaY, modifiers })   a WheelEvent at the point (see its note)
//   press(key, { modifiers })     one key ("Enter", "Escape", "a", "F8", ...) to the focused element
//   typeKeys(text)                characters, one key press each, to the focused element
//   type(target, text)            focuses the element and types into it
//   clear(target)                 empties a text field
//   text(target), attribute(target, name), property(target, name), rect(target)
//   isFocused(target), path()
//   screenshot(file), screenshotOf(target, file)   PNG files; they return the path
//   execute(script, ...args), evaluate(asyncBody, ...args)   the WebDriver session's own
// Also exported: Keys (Keys.Enter, Keys.Escape, Keys.ArrowDown, ... for type() texts), waitFor,
// isElement, ELEMENT (the key of a WebDriver element reference).
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname } from "node:path";
import { waitFor } from "./webdriver.mjs";

export { waitFor };

export const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

/** WebDriver's code points for keys that are not characters. */
export const Keys = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE007",
  Shift: "\uE008",
  Control: "\uE009",
  Alt: "\uE00A",
  Escape: "\uE00C",
  Space: " ",
  PageUp: "\uE00E",
  PageDown: "\uE00F",
  End: "\uE010",
  Home: "\uE011",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Delete: "\uE017",
  Meta: "\uE03D",
  ...Object.fromEntries(Array.from({ length: 12 }, (_, i) => [`F${i + 1}`, String.fromCharCode(0xe031 + i)])),
};

const keyValue = (key) => {
  if (key in Keys) return Keys[key];
  if ([...key].length === 1) return key;
  throw new Error(`unknown key ${JSON.stringify(key)}`);
};

export const isElement = (value) => typeof value === "object" && value !== null && ELEMENT in value;
const isLocator = (value) =>
  typeof value === "object" && value !== null && ["role", "label", "text", "css"].some((k) => k in value);

/** A locator as JSON for the page: RegExps travel as { source, flags }. */
function serialise(locator) {
  const out = {};
  for (const [key, value] of Object.entries(locator)) {
    if (key === "within") continue;
    out[key] = value instanceof RegExp ? { regexp: value.source, flags: value.flags } : value;
  }
  return out;
}

export function describe(locator) {
  if (isElement(locator)) return "the element";
  const parts = Object.entries(locator).map(([key, value]) =>
    key === "within" ? `within ${describe(value)}` : `${key} ${value instanceof RegExp ? value : JSON.stringify(value)}`,
  );
  return `{ ${parts.join(", ")} }`;
}

// Runs in the page: every element in `scope` that the locator matches, and for a failure
// message the names of the elements of the same role and the number of hidden matches.
const FIND = `
const [locator, scope] = arguments;
const norm = (s) => (s ?? "").replace(/\\s+/g, " ").trim();
const matches = (want, have) =>
  want === undefined ? true : typeof want === "string" ? norm(want) === have : new RegExp(want.regexp, want.flags).test(have);
const hidden = (el) => {
  for (let n = el; n; n = n.parentElement) {
    if (n.getAttribute("aria-hidden") === "true" || n.inert || n.hidden) return true;
    if (getComputedStyle(n).display === "none") return true;
  }
  return getComputedStyle(el).visibility === "hidden" || el.getClientRects().length === 0;
};
const textOf = (node) => {
  let out = "";
  for (const child of node.childNodes) {
    if (child.nodeType === 3) out += child.data;
    else if (child.nodeType === 1) {
      if (child.getAttribute("aria-hidden") === "true" || ["SCRIPT", "STYLE", "TEMPLATE"].includes(child.tagName)) continue;
      if (getComputedStyle(child).display === "none") continue;
      if (child.hasAttribute("aria-label")) out += " " + child.getAttribute("aria-label") + " ";
      else if (child.tagName === "IMG") out += " " + (child.alt ?? "") + " ";
      else out += " " + textOf(child) + " ";
    }
  }
  return norm(out);
};
const INPUT_ROLES = { button: "button", submit: "button", reset: "button", image: "button", checkbox: "checkbox",
  radio: "radio", range: "slider", number: "spinbutton", search: "searchbox", email: "textbox", tel: "textbox",
  text: "textbox", url: "textbox" };
const LANDMARK_PARENTS = "article, aside, main, nav, section";
const roleOf = (el) => {
  const explicit = el.getAttribute("role");
  if (explicit && explicit.trim()) return explicit.trim().split(/\\s+/)[0];
  const tag = el.tagName;
  if (/^H[1-6]$/.test(tag)) return "heading";
  switch (tag) {
    case "BUTTON": case "SUMMARY": return "button";
    case "A": case "AREA": return el.hasAttribute("href") ? "link" : null;
    case "INPUT": return INPUT_ROLES[(el.getAttribute("type") || "text").toLowerCase()] ?? null;
    case "TEXTAREA": return "textbox";
    case "SELECT": return el.multiple || el.size > 1 ? "listbox" : "combobox";
    case "OPTION": return "option";
    case "IMG": return el.getAttribute("alt") === "" ? "presentation" : "img";
    case "UL": case "OL": return "list";
    case "LI": return "listitem";
    case "NAV": return "navigation";
    case "MAIN": return "main";
    case "ASIDE": return "complementary";
    case "HEADER": return el.parentElement?.closest(LANDMARK_PARENTS) ? null : "banner";
    case "FOOTER": return el.parentElement?.closest(LANDMARK_PARENTS) ? null : "contentinfo";
    case "SECTION": return el.hasAttribute("aria-label") || el.hasAttribute("aria-labelledby") ? "region" : null;
    case "FORM": return "form";
    case "DIALOG": return "dialog";
    case "PROGRESS": return "progressbar";
    case "HR": return "separator";
    case "TABLE": return "table";
    case "TR": return "row";
    case "TD": return "cell";
    case "TH": return "columnheader";
    case "ARTICLE": return "article";
    case "FIELDSET": return "group";
    case "P": return "paragraph";
    default: return null;
  }
};
const FROM_CONTENT = new Set(["button", "link", "heading", "menuitem", "menuitemradio", "menuitemcheckbox", "tab",
  "option", "radio", "checkbox", "switch", "tooltip", "cell", "columnheader", "rowheader", "gridcell", "treeitem", "row"]);
const nameOf = (el, role = roleOf(el)) => {
  const ids = el.getAttribute("aria-labelledby");
  if (ids) {
    const text = norm(ids.split(/\\s+/).map((id) => document.getElementById(id)).filter(Boolean).map(textOf).join(" "));
    if (text) return text;
  }
  const aria = norm(el.getAttribute("aria-label"));
  if (aria) return aria;
  if (el.labels && el.labels.length) {
    const text = norm([...el.labels].map(textOf).join(" "));
    if (text) return text;
  }
  if (el.tagName === "IMG") return norm(el.getAttribute("alt"));
  if (el.tagName === "INPUT" && ["button", "submit", "reset"].includes(el.type)) return norm(el.value);
  if (FROM_CONTENT.has(role)) {
    const text = textOf(el);
    if (text) return text;
  }
  return norm(el.getAttribute("title") || el.getAttribute("placeholder"));
};
const levelOf = (el) => Number(el.getAttribute("aria-level") || /^H([1-6])$/.exec(el.tagName)?.[1] || 0);

const select = (elements) => {
  if (locator.role !== undefined) {
    const withRole = elements.filter((el) => matches(locator.role, roleOf(el) ?? "") && (locator.level === undefined || levelOf(el) === locator.level));
    return { found: withRole.filter((el) => matches(locator.name, nameOf(el))), withRole };
  }
  if (locator.label !== undefined) return { found: elements.filter((el) => matches(locator.label, nameOf(el))) };
  if (locator.text !== undefined) {
    const hits = elements.filter((el) => matches(locator.text, textOf(el)));
    return { found: hits.filter((el) => !hits.some((other) => other !== el && el.contains(other))) };
  }
  return { found: elements };
};
const candidates = [...(scope ?? document).querySelectorAll(locator.css ?? "*")];
const { found, withRole } = select(locator.hidden ? candidates : candidates.filter((el) => !hidden(el)));
// For the message when nothing is found: what of this role there is, and whether a match is hidden.
const seen = (withRole ?? []).map((el) => nameOf(el)).slice(0, 12);
const hiddenMatches = found.length || locator.hidden ? 0 : select(candidates.filter(hidden)).found.length;
return { found, seen, hiddenMatches };
`;

export class Page {
  constructor(session) {
    this.session = session;
  }

  execute(script, ...args) {
    return this.session.execute(script, ...args);
  }

  evaluate(body, ...args) {
    return this.session.evaluate(body, ...args);
  }

  async #scope(locator) {
    return locator.within === undefined ? null : this.find(locator.within);
  }

  /** Every element the locator matches now. */
  async findAll(locator) {
    if (isElement(locator)) return [locator];
    return (await this.session.execute(FIND, serialise(locator), await this.#scope(locator))).found;
  }

  async exists(locator) {
    return (await this.findAll(locator)).length > 0;
  }

  /** The one element the locator matches, waiting until there is exactly one. */
  async find(locator, { timeout = 15000 } = {}) {
    if (isElement(locator)) return locator;
    let last = { found: [], seen: [], hiddenMatches: 0 };
    try {
      return await waitFor(
        async () => {
          last = await this.session.execute(FIND, serialise(locator), await this.#scope(locator));
          return last.found.length === 1 && last.found[0];
        },
        { timeout, what: describe(locator) },
      );
    } catch (error) {
      const count = last.found.length;
      const seen = last.seen.length ? `; seen: ${last.seen.map((s) => JSON.stringify(s)).join(", ")}` : "";
      const hidden = last.hiddenMatches
        ? `; ${last.hiddenMatches} hidden (not displayed, or under aria-hidden or inert, as behind a modal dialog or an open menu)`
        : "";
      throw new Error(`${count ? `${count} elements match` : "nothing matches"} ${describe(locator)}${seen}${hidden}`, {
        cause: error,
      });
    }
  }

  async names(locator) {
    const elements = await this.findAll(locator);
    return Promise.all(elements.map((el) => this.#read(el, `return nameOf(el)`)));
  }

  /** The text of every match now. */
  async texts(locator) {
    return Promise.all((await this.findAll(locator)).map((el) => this.text(el)));
  }

  async waitForGone(locator, { timeout = 15000 } = {}) {
    await waitFor(async () => !(await this.exists(locator)), { timeout, what: `${describe(locator)} to go` });
  }

  waitFor(probe, options) {
    return waitFor(probe, options);
  }

  /** Until the element and everything in it have finished their animations and transitions. */
  async settled(target, { timeout = 15000 } = {}) {
    const el = await this.find(target);
    await waitFor(() => this.session.execute("return arguments[0].getAnimations({ subtree: true }).length === 0", el), {
      timeout,
      what: `${describe(target)} to finish animating`,
    });
    return el;
  }

  path() {
    return this.session.execute("return location.pathname");
  }

  waitForPath(path, { timeout = 15000 } = {}) {
    return waitFor(async () => (await this.path()) === path, { timeout, what: `the page at ${path}` });
  }

  // Reads something of one element in the page; `el` is the element, nameOf is available.
  async #read(target, body, ...args) {
    const el = await this.find(target);
    const helpers = FIND.slice(FIND.indexOf("const norm"), FIND.indexOf("const select"));
    return this.session.execute(`const [el, ...args] = arguments;\n${helpers}\n${body}`, el, ...args);
  }

  /** The element's text as a user reads it, white space collapsed. */
  text(target) {
    return this.#read(target, "return textOf(el)");
  }

  attribute(target, name) {
    return this.#read(target, "return el.getAttribute(args[0])", name);
  }

  property(target, name) {
    return this.#read(target, "return el[args[0]]", name);
  }

  /** The element's box in viewport CSS pixels. */
  rect(target) {
    return this.#read(target, "const r = el.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }");
  }

  isFocused(target) {
    return this.#read(target, "return document.activeElement === el");
  }

  /** A target as a point of the viewport, scrolling its element into view first. */
  async point(target) {
    if (!isElement(target) && !isLocator(target) && target.at === undefined) return { x: target.x, y: target.y };
    const element = target.at !== undefined ? target.at : target;
    const centre = await this.#read(
      element,
      `const r0 = el.getBoundingClientRect();
       if (r0.bottom < 0 || r0.right < 0 || r0.top > innerHeight || r0.left > innerWidth) el.scrollIntoView({ block: "center", inline: "center" });
       const r = el.getBoundingClientRect();
       return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
    );
    const dx = target.at !== undefined ? target.x ?? 0 : 0;
    const dy = target.at !== undefined ? target.y ?? 0 : 0;
    return { x: centre.x + dx, y: centre.y + dy };
  }

  // A press at the element's centre must reach the element, not something drawn over it.
  async #landsOn(target, at) {
    const other = await this.#read(
      target,
      `const hit = document.elementFromPoint(args[0], args[1]);
       if (!hit || hit === el || el.contains(hit)) return null;
       return hit.tagName.toLowerCase() + (hit.id ? "#" + hit.id : "") + (hit.className && typeof hit.className === "string" ? "." + hit.className.trim().split(/\\s+/).join(".") : "");`,
      at.x,
      at.y,
    );
    if (other) throw new Error(`a click on ${describe(target)} would land on ${other}, drawn over it`);
  }

  // WebKitWebDriver places the pointer in the view's pixels, not in the page's CSS pixels; at a
  // page zoom other than 1 (the interface scale) the two differ by the zoom, which the page
  // shows as the window's width over its own.
  async #zoom() {
    return Math.round((await this.session.execute("return outerWidth / innerWidth")) * 100) / 100;
  }

  // One /actions call: modifiers pressed first, then the pointer actions, then the modifiers
  // released, in step with each other.
  async #perform({ modifiers = [], pointer = [], keys = [], pointerType = "mouse" }) {
    const downs = modifiers.map((m) => ({ type: "keyDown", value: keyValue(m) }));
    const ups = [...modifiers].reverse().map((m) => ({ type: "keyUp", value: keyValue(m) }));
    const pause = { type: "pause", duration: 0 };
    const middle = pointer.length ? pointer : keys;
    const pad = (n) => Array.from({ length: n }, () => pause);
    const sources = [
      {
        type: "key",
        id: "keyboard",
        actions: [...downs, ...(keys.length ? keys : pad(middle.length)), ...ups],
      },
    ];
    if (pointer.length)
      sources.push({
        type: "pointer",
        id: pointerType,
        parameters: { pointerType },
        actions: [...pad(downs.length), ...pointer, ...pad(ups.length)],
      });
    await this.session.command("POST", "/actions", { actions: sources });
    await this.session.command("DELETE", "/actions");
  }

  static #move(point, zoom, duration = 0) {
    return { type: "pointerMove", origin: "viewport", x: Math.round(point.x * zoom), y: Math.round(point.y * zoom), duration };
  }

  async click(target, { modifiers = [], button = 0, count = 1 } = {}) {
    const at = await this.point(target);
    if (isElement(target) || isLocator(target)) await this.#landsOn(target, at);
    const press = [{ type: "pointerDown", button }, { type: "pointerUp", button }];
    await this.#perform({ modifiers, pointer: [Page.#move(at, await this.#zoom()), ...Array.from({ length: count }, () => press).flat()] });
  }

  doubleClick(target, options = {}) {
    return this.click(target, { ...options, count: 2 });
  }

  rightClick(target, options = {}) {
    return this.click(target, { ...options, button: 2 });
  }

  async hover(target) {
    await this.#perform({ pointer: [Page.#move(await this.point(target), await this.#zoom())] });
  }

  /**
   * Presses on `from`, holds a moment, moves to `to` in `steps` moves spread over `durationMs`
   * (so drag thresholds and hover states behave as with a hand), and releases there.
   */
  async drag(from, to, { modifiers = [], steps = 12, durationMs = 300, button = 0, pointerType = "mouse" } = {}) {
    const start = await this.point(from);
    const end = await this.point(to);
    const zoom = await this.#zoom();
    const moves = Array.from({ length: steps }, (_, i) => {
      const t = (i + 1) / steps;
      return Page.#move({ x: start.x + (end.x - start.x) * t, y: start.y + (end.y - start.y) * t }, zoom, Math.round(durationMs / steps));
    });
    await this.#perform({
      modifiers,
      pointerType,
      pointer: [Page.#move(start, zoom), { type: "pointerDown", button }, { type: "pause", duration: 50 }, ...moves, { type: "pointerUp", button }],
    });
  }

  /** Press at `from`, then one pointer move to each point in turn (`stepMs` apart), then release. */
  async dragThrough(from, points, { stepMs = 16, button = 0 } = {}) {
    const start = await this.point(from);
    const zoom = await this.#zoom();
    const moves = points.flatMap((p) => [Page.#move(p, zoom), { type: "pause", duration: stepMs }]);
    await this.#perform({ pointer: [Page.#move(start, zoom), { type: "pointerDown", button }, { type: "pause", duration: 50 }, ...moves, { type: "pointerUp", button }] });
  }

  /**
   * A drag with the X server's own pointer (xdotool), for HTML drag and drop: the toolkit starts
   * a drag-and-drop only from real pointer events, not from the driver's. Assumes the page fills
   * the window from its top-left corner, as it does under Xvfb without a window manager.
   */
  async dragWithSystemPointer(from, to, { steps = 20, stepMs = 40 } = {}) {
    const start = await this.point(from);
    const end = await this.point(to);
    const win = await this.session.windowRect();
    const zoom = await this.#zoom();
    const at = (p) => [String(Math.round(win.x + p.x * zoom)), String(Math.round(win.y + p.y * zoom))];
    const pause = () => new Promise((r) => setTimeout(r, stepMs));
    execFileSync("xdotool", ["mousemove", ...at(start), "mousedown", "1"]);
    for (let i = 1; i <= steps; i++) {
      await pause();
      execFileSync("xdotool", ["mousemove", ...at({ x: start.x + ((end.x - start.x) * i) / steps, y: start.y + ((end.y - start.y) * i) / steps })]);
    }
    await pause();
    execFileSync("xdotool", ["mouseup", "1"]);
  }

  /**
   * One turn of the wheel over the target. WebKitWebDriver's wheel input arrives twice, the
   * second time reversed, and without modifier keys; so this dispatches one WheelEvent, as the
   * window would, to the element under the point, with the modifiers' flags set.
   */
  async wheel(target, { deltaX = 0, deltaY = 0, modifiers = [] } = {}) {
    const at = await this.point(target);
    const flags = Object.fromEntries(["Control", "Shift", "Alt", "Meta"].map((m) => [`${m === "Control" ? "ctrl" : m.toLowerCase()}Key`, modifiers.includes(m)]));
    const delivered = await this.session.execute(
      `const [x, y, init] = arguments;
       const el = document.elementFromPoint(x, y);
       if (!el) return false;
       el.dispatchEvent(new WheelEvent("wheel", { ...init, clientX: x, clientY: y, bubbles: true, cancelable: true, composed: true, view: window, deltaMode: 0 }));
       return true;`,
      at.x,
      at.y,
      { deltaX, deltaY, ...flags },
    );
    if (!delivered) throw new Error(`nothing at ${JSON.stringify(at)} to turn the wheel over`);
  }

  /** One key, with modifiers held, to whatever has focus. */
  async press(key, { modifiers = [] } = {}) {
    const value = keyValue(key);
    await this.#perform({ modifiers, keys: [{ type: "keyDown", value }, { type: "keyUp", value }] });
  }

  /** Characters typed one key press each into whatever has focus. */
  async typeKeys(text) {
    await this.#perform({ keys: [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) });
  }

  /** Focuses the element and types `text` into it (Keys.Enter and the like may be part of it). */
  async type(target, text) {
    const el = await this.find(target);
    await this.session.command("POST", `/element/${el[ELEMENT]}/value`, { text });
  }

  async clear(target) {
    const el = await this.find(target);
    await this.session.command("POST", `/element/${el[ELEMENT]}/clear`, {});
  }

  // The driver's screenshot waits for the page's next paint, which an idle page never has. While
  // one is taken, a pixel in a corner flickers between two colours nobody can tell apart.
  async #withPaints(take) {
    await this.session.execute(`const dot = document.createElement("div");
      dot.id = "e2e-paint";
      dot.setAttribute("aria-hidden", "true");
      dot.style.cssText = "position: fixed; right: 0; bottom: 0; width: 1px; height: 1px; pointer-events: none; z-index: 2147483647";
      dot.animate([{ background: "rgba(0, 0, 0, 0.01)" }, { background: "rgba(0, 0, 1, 0.01)" }], { duration: 100, iterations: Infinity });
      document.body.appendChild(dot);`);
    try {
      return await take();
    } finally {
      await this.session.execute(`document.getElementById("e2e-paint")?.remove()`);
    }
  }

  /** The window's viewport as a PNG file. */
  async screenshot(file) {
    return save(file, await this.#withPaints(() => this.session.command("GET", "/screenshot")));
  }

  async screenshotOf(target, file) {
    const el = await this.find(target);
    return save(file, await this.#withPaints(() => this.session.command("GET", `/element/${el[ELEMENT]}/screenshot`)));
  }
}

function save(file, base64) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, Buffer.from(base64, "base64"));
  return file;
}
