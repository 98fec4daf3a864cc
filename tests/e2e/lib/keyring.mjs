// A private D-Bus session bus with GNOME Keyring serving the Secret Service, its login keyring
// unlocked by a test password, for end-to-end tests that store keys. Everything lives in a
// temporary folder; stop() ends both daemons. Also a bus with a stand-in service that never
// answers or that asks the user, for the keyring's failures and questions.

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { waitFor } from "./webdriver.mjs";

/**
 * Starts the bus and the keyring; `env` is what an app needs to reach them. With `unlocked: false`
 * there is no keyring yet: the first store makes GNOME Keyring ask for a new keyring's password in
 * its own window on the test's display (see answerKeyringWindow).
 */
export async function startKeyring({ unlocked = true } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "tessaloom-keyring-"));
  const home = join(dir, "home");
  mkdirSync(home);
  const bus = spawnSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1", `--address=unix:path=${join(dir, "bus")}`], {
    encoding: "utf8",
  });
  if (bus.status !== 0) throw new Error(`dbus-daemon failed: ${bus.stderr}`);
  const [address, busPid] = bus.stdout.trim().split("\n");
  const env = { DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", ...(unlocked ? ["--unlock"] : []), "--components=secrets"], {
    env: { ...process.env, ...env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_RUNTIME_DIR: dir },
    stdio: ["pipe", "ignore", "ignore"],
  });
  keyring.stdin.end(unlocked ? "tessaloom-test-password" : "");
  const listNames = ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.ListNames"];
  await waitFor(() => execFileSync("dbus-send", listNames, { env: { ...process.env, ...env }, encoding: "utf8" }).includes("org.freedesktop.secrets"), {
    what: "the Secret Service",
  });
  const stop = () => {
    process.off("exit", stop);
    keyring.kill("SIGTERM");
    try {
      process.kill(Number(busPid), "SIGTERM");
    } catch {}
    rmSync(dir, { recursive: true, force: true });
  };
  // The bus is a daemon of its own: a run that ends without its after-hook must not leave it behind.
  process.once("exit", stop);
  return { env, stop };
}

/**
 * Answers the keyring's password window (GNOME's prompter) as a user would, with the X keyboard:
 * types a new keyring's password twice, or cancels with Escape. Fails when no such window appears.
 */
export function answerKeyringWindow({ password, cancel = false }) {
  const search = spawnSync("xdotool", ["search", "--sync", "--onlyvisible", "--class", "gcr-prompter"], { encoding: "utf8", timeout: 15000 });
  const window = search.stdout?.trim().split("\n")[0];
  if (!window) throw new Error("the keyring's password window did not appear");
  const xdotool = (...args) => execFileSync("xdotool", args);
  // No window manager runs under Xvfb: focus the window directly (the prompter also grabs the keyboard).
  spawnSync("xdotool", ["windowfocus", "--sync", window], { timeout: 5000 });
  if (cancel) return xdotool("key", "Escape");
  xdotool("type", "--delay", "20", password);
  xdotool("key", "Tab");
  xdotool("type", "--delay", "20", password);
  xdotool("key", "Return");
}

/**
 * A private session bus where a stand-in Secret Service owns the name (tests/shell/secret_service_fake.py):
 * "silent" never answers; "prompting" asks the user on the first store and answers once
 * `answer(text)` is called ("dismiss" dismisses). `env` is what an app needs to reach it.
 */
export async function startFakeSecretService(mode) {
  const dir = mkdtempSync(join(tmpdir(), "tessaloom-secrets-"));
  const bus = spawnSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1", `--address=unix:path=${join(dir, "bus")}`], {
    encoding: "utf8",
  });
  if (bus.status !== 0) throw new Error(`dbus-daemon failed: ${bus.stderr}`);
  const [address, busPid] = bus.stdout.trim().split("\n");
  const env = { DBUS_SESSION_BUS_ADDRESS: address };
  const answerFile = join(dir, "answer");
  const script = fileURLToPath(new URL("../../shell/secret_service_fake.py", import.meta.url));
  // Debian's own Python, which has the D-Bus bindings (another python3 may come first on the PATH).
  const fake = spawn("/usr/bin/python3", [script, mode, "--answer", answerFile], { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "inherit"] });
  await new Promise((resolve, reject) => {
    fake.stdout.once("data", (data) => (String(data).startsWith("ready") ? resolve() : reject(new Error(`the stand-in Secret Service said ${data}`))));
    fake.once("exit", (code) => reject(new Error(`the stand-in Secret Service ended with ${code}`)));
  });
  const stop = () => {
    process.off("exit", stop);
    fake.kill("SIGTERM");
    try {
      process.kill(Number(busPid), "SIGTERM");
    } catch {}
    rmSync(dir, { recursive: true, force: true });
  };
  process.once("exit", stop);
  return { env, stop, answer: (text) => writeFileSync(answerFile, text) };
}
