// The page's typeface comes from inside the program: with no network and no system copy of the
// font, the dashboard's text is drawn in the bundled face.

import assert from "node:assert/strict";
import { test } from "node:test";
import { launchApp } from "./lib/app.mjs";

test("the dashboard draws its text in the bundled typeface", async () => {
  const app = await launchApp();
  try {
    const faces = await app.session.evaluate(`
      await document.fonts.ready;
      const family = getComputedStyle(document.body).fontFamily;
      const loaded = [...document.fonts].filter((face) => face.status === "loaded").map((face) => face.family);
      return { family, loaded };
    `);
    assert.match(faces.family, /^"Inter Variable"/);
    assert.ok(faces.loaded.some((family) => family.includes("Inter Variable")), JSON.stringify(faces));
  } finally {
    await app.close();
    app.cleanup();
  }
});
