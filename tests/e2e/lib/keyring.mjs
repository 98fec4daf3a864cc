// A private D-Bus session bus with GNOME Keyring serving the Secret Service, its login keyring
// unlocked by a test password, for end-to-end tests that store keys. Everything lives in a
// temporary folder; stop() ends both daemons.

import { execFileSync, spawn, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { waitFor } from "./webdriver.mjs";

/** Starts the bus and the keyring; `env` is what an app needs to reach them. */
export async function startKeyring() {
  const dir = mkdtempSync(join(tmpdir(), "tessaloom-keyring-"));
  const home = join(dir, "home");
  mkdirSync(home);
  const bus = spawnSync("dbus-daemon", ["--session", "--fork", "--print-address=1", "--print-pid=1", `--address=unix:path=${join(dir, "bus")}`], {
    encoding: "utf8",
  });
  if (bus.status !== 0) throw new Error(`dbus-daemon failed: ${bus.stderr}`);
  const [address, busPid] = bus.stdout.trim().split("\n");
  const env = { DBUS_SESSION_BUS_ADDRESS: address };
  const keyring = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env: { ...process.env, ...env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_RUNTIME_DIR: dir },
    stdio: ["pipe", "ignore", "ignore"],
  });
  keyring.stdin.end("tessaloom-test-password");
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
