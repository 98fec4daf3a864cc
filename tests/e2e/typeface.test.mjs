// The page's typeface comes from inside the program: with no network and no system copy of the
// font, the dashboard's text is drawn in the bundled face.

import assert from "node:assert/strict";
import { test } from "node:test";
import { launchApp } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";

test("the dashboard draws its text in the bundled typeface", async () => {
  const app = await launchApp();
  try {
    // Faces load when text first needs them, so wait for the dashboard to draw its heading.
    await app.page.find({ role: "heading", level: 1 });
    const faces = await waitFor(async () => {
      const seen = await app.session.evaluate(`
        await document.fonts.ready;
        const family = getComputedStyle(document.body).fontFamily;
        const loaded = [...document.fonts].filter((face) => face.status === "loaded").map((face) => face.family);
        return loaded.length > 0 ? { family, loaded } : null;
      `);
      return seen;
    }, { what: "a loaded face of the bundled typeface" });
    assert.match(faces.family, /^"Inter Variable"/);
    assert.ok(faces.loaded.every((family) => family === "Inter Variable"), JSON.stringify(faces));
  } finally {
    await app.close();
    app.cleanup();
  }
});
