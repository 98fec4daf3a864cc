// An app wired to the loopback model service and to a keyring of its own that holds a fal key:
// where most end-to-end suites start. stop() ends whatever was started, in reverse order.

import { startFakeFal } from "../../../tools/fake-fal/server.mjs";
import { launchApp } from "./app.mjs";
import { startKeyring } from "./keyring.mjs";

export async function launchWithServices({ keys = { fal: "e2e-key" } } = {}) {
  const started = {};
  const stop = async () => {
    await started.app?.kill();
    started.app?.cleanup();
    started.keyring?.stop();
    await started.fake?.close();
  };
  try {
    started.fake = await startFakeFal();
    started.keyring = await startKeyring();
    started.app = await launchApp({ env: { ...started.keyring.env, TESSALOOM_FAL_ORIGIN: started.fake.origin } });
    for (const [provider, key] of Object.entries(keys)) {
      await started.app.session.evaluate(
        `await window.__TESSALOOM_IPC__.invoke("plugin:credentials|set", { provider: args[0], key: args[1] });`,
        provider,
        key,
      );
    }
  } catch (error) {
    await stop();
    throw error;
  }
  return { ...started, page: started.app.page, stop };
}
