// The model service from the real window: the page reaches the fake service across
// origins, and a run's result is saved through the runtime into Documents and the
// gallery's table. The runtime is bundled from the page's sources and run in the window.

import assert from "node:assert/strict";
import { readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { pathToFileURL } from "node:url";
import { startFakeFal } from "../../tools/fake-fal/server.mjs";
import { appOrigin, launchApp, repo } from "./lib/app.mjs";

async function bundleRuntime() {
  // The page's own bundler, from the page's dependencies.
  const vite = createRequire(join(repo, "web/package.json")).resolve("vite");
  const { build } = await import(pathToFileURL(vite).href);
  const [output] = await build({
    configFile: false,
    root: join(repo, "web"),
    logLevel: "silent",
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: false,
      lib: { entry: join(repo, "web/src/test/pageEntry.ts"), formats: ["iife"], name: "TessaloomRuntime" },
    },
  });
  return output.output[0].code;
}

function localDay(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

describe("the model service in the real window", () => {
  let fake;
  let app;

  before(async () => {
    fake = await startFakeFal();
    app = await launchApp({ env: { TESSALOOM_FAL_ORIGIN: fake.origin } });
    const runtime = await bundleRuntime();
    await app.session.execute(`${runtime}; window.__runtime = TessaloomRuntime;
      __runtime.setRuntimeHooks({ falApiKey: () => "e2e-key" });`);
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
    await fake?.close();
  });

  test("the page's origin reaches the service, with the key only in the real request", async () => {
    const settings = await app.session.execute("return window.__TESSALOOM_IPC__.settings");
    assert.equal(settings.falOrigin, fake.origin);

    const page = await app.session.evaluate(`return await __runtime.searchFalModels("e2e-key", { limit: 1 })`);
    assert.equal(page.models.length, 1);

    const preflight = fake.requests.find((r) => r.method === "OPTIONS" && r.path === "/v1/models");
    assert.equal(preflight?.headers.origin, appOrigin);
    assert.match(preflight.headers["access-control-request-headers"], /authorization/);
    assert.equal(preflight.headers.authorization, undefined);
    const search = fake.requests.find((r) => r.method === "GET" && r.path === "/v1/models");
    assert.equal(search.headers.origin, appOrigin);
    assert.equal(search.headers.authorization, "Key e2e-key");
  });

  test("a run's result is saved below Documents and recorded in generations", async () => {
    const saved = await app.session.evaluate(`
      const warnings = [];
      const warn = console.warn;
      console.warn = (...args) => warnings.push(args.map(String).join(" "));
      const result = await __runtime.runModelEndpoint("fal-ai/flux/dev", { prompt: "an e2e fox" });
      const url = __runtime.extractMediaUrl(result);
      const saved = await __runtime.autoSaveOutput("node-e2e", url, "image", { prompt: "an e2e fox", modelId: "fal-ai/flux/dev" });
      const rows = saved && await window.__TESSALOOM_IPC__.invoke("plugin:sql|select", {
        db: "sqlite:tessaloom.db",
        query: "SELECT file_path, prompt, model_id, media_type FROM generations WHERE id = ?1",
        values: [saved.generationId],
      });
      console.warn = warn;
      return { url, saved, rows, warnings };`);

    assert.ok(saved.url.startsWith(`${fake.origin}/media/`));
    assert.ok(saved.saved, `autoSaveOutput resolved to a result: ${saved.warnings.join("; ")}`);
    const file = saved.saved.filePath;
    assert.equal(dirname(dirname(file)), join(app.home, "Documents/Tessaloom/Outputs"));
    assert.equal(basename(dirname(file)), localDay());
    assert.ok(statSync(file).isFile());
    assert.deepEqual(readFileSync(file), Buffer.from(await (await fetch(saved.url)).arrayBuffer()));
    assert.deepEqual(saved.rows, [{ file_path: file, prompt: "an e2e fox", model_id: "fal-ai/flux/dev", media_type: "image" }]);
  });
});
