// Start-up failures end the process with exit code 101 and the reason on standard error,
// before any window exists.

import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, test } from "node:test";
import { repo, runDirect } from "./lib/app.mjs";

const shimDir = mkdtempSync(join(tmpdir(), "tessaloom-shim-"));
after(() => rmSync(shimDir, { recursive: true, force: true }));

test("a media server that cannot bind ends start-up with 101", async () => {
  const shim = join(shimDir, "fail_bind.so");
  const cc = spawnSync("cc", ["-shared", "-fPIC", "-o", shim, join(repo, "tests/e2e/fail_bind.c")]);
  assert.equal(cc.status, 0, String(cc.stderr));
  const result = await runDirect({ env: { LD_PRELOAD: shim } });
  assert.equal(result.code, 101);
  assert.match(result.stderr, /^Failed to start media file server/m);
  assert.doesNotMatch(result.stderr, /listening on/);
});

test("no display ends start-up with 101 after the media server started", async () => {
  const result = await runDirect({ env: { DISPLAY: undefined, WAYLAND_DISPLAY: undefined } });
  assert.equal(result.code, 101);
  assert.match(result.stderr, /^\[media-server\] listening on http:\/\/127\.0\.0\.1:\d+$/m);
  assert.match(result.stderr, /^error while running tessaloom application: /m);
});
