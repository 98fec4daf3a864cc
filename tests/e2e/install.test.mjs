// The per-user desktop install: scripts/install into a fresh home, the installed program starts
// from its launcher with the window class the desktop entry names, and scripts/uninstall leaves
// nothing behind but the user's data.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, lstatSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, relative } from "node:path";
import { test } from "node:test";
import { launchApp, makeHome, repo } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";

const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256];

/** Every file (not folder) below `root`, as paths relative to it. */
function filesBelow(root) {
  const found = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) walk(path);
      else found.push(relative(root, path));
    }
  };
  walk(root);
  return found.sort();
}

// Run as a user whose umask lets everyone write: what install creates has its own modes.
function runScript(name, home) {
  return execFileSync("bash", ["-c", 'umask 000; exec "$0"', join(repo, "scripts", name)], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data") },
    encoding: "utf8",
  });
}

// A home folder whose path holds a space, as a desktop launcher must cope with.
function makeSpacedHome() {
  const home = mkdtempSync(join(tmpdir(), "tessaloom e2e "));
  for (const dir of ["config", "data", "cache", "Documents"]) mkdirSync(join(home, dir));
  return home;
}

const modeOf = (path) => (statSync(path).mode & 0o777).toString(8);

test("installs for one user, starts from the launcher, and uninstalls down to the user's data", async () => {
  const home = makeSpacedHome();
  const before = new Set(filesBelow(home));
  runScript("install", home);

  const program = join(home, ".local/lib/tessaloom/tessaloom");
  const launcher = join(home, ".local/bin/tessaloom");
  const entry = join(home, "data/applications/com.tessaloom.app.desktop");
  assert.ok(lstatSync(launcher).isSymbolicLink());
  assert.equal(readlinkSync(launcher), program);
  assert.deepEqual(readFileSync(program), readFileSync(join(repo, "build/tessaloom")));
  for (const size of ICON_SIZES) {
    const icon = readFileSync(join(home, `data/icons/hicolor/${size}x${size}/apps/com.tessaloom.app.png`));
    assert.equal(icon.readUInt32BE(16), size, `the ${size} px icon is ${size} px wide`);
  }
  const desktop = readFileSync(entry, "utf8");
  // Quoted, so the path stays one argument.
  assert.ok(desktop.split("\n").includes(`Exec="${launcher}"`), desktop);
  for (const folder of [".local/lib/tessaloom", ".local/bin", "data/applications", "data/icons/hicolor/16x16/apps"]) {
    assert.equal(modeOf(join(home, folder)), "755", folder);
  }
  assert.equal(modeOf(program), "755");
  assert.equal(modeOf(entry), "644");
  assert.equal(modeOf(join(home, "data/icons/hicolor/16x16/apps/com.tessaloom.app.png")), "644");
  assert.match(desktop, /^Icon=com\.tessaloom\.app$/m);
  assert.match(desktop, /^StartupWMClass=com\.tessaloom\.app$/m);
  execFileSync("desktop-file-validate", [entry]); // throws with its complaints on any error

  const app = await launchApp({ home, program: launcher });
  try {
    // The window carries the class the desktop entry names, so the desktop matches the two.
    const windows = await waitFor(() => {
      try {
        return execFileSync("xdotool", ["search", "--classname", "^com\\.tessaloom\\.app$"], { encoding: "utf8" }).trim();
      } catch {
        return "";
      }
    }, { what: "a window of class com.tessaloom.app" });
    assert.ok(windows.length > 0);
  } finally {
    await app.close();
  }

  runScript("uninstall", home);
  for (const gone of [program, launcher, entry, join(home, ".local/lib/tessaloom")]) {
    assert.equal(existsSync(gone), false, `${gone} is removed`);
  }
  const left = filesBelow(home).filter((file) => !before.has(file));
  const userData = /^(config\/com\.tessaloom\.app|data\/com\.tessaloom\.app|cache\/|Documents\/)/;
  assert.deepEqual(left.filter((file) => !userData.test(file)), [], "only the user's data is left");
  app.cleanup();
});

test("uninstall leaves a folder of the user's where the launcher would be, and removes the program all the same", () => {
  const home = makeHome();
  runScript("install", home);
  const launcher = join(home, ".local/bin/tessaloom");
  execFileSync("rm", [launcher]);
  mkdirSync(join(launcher, "notes"), { recursive: true });

  runScript("uninstall", home);
  assert.ok(existsSync(join(launcher, "notes")), "the user's folder stays");
  assert.equal(existsSync(join(home, ".local/lib/tessaloom")), false, "the program is removed");
  assert.equal(existsSync(join(home, "data/applications/com.tessaloom.app.desktop")), false);
});
