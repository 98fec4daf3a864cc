// A small WebDriver client over fetch: just the commands the end-to-end tests use.

export class WebDriverError extends Error {
  constructor(status, value) {
    super(`${value?.error ?? status}: ${value?.message ?? ""}`);
    this.code = value?.error;
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
  }

  async command(method, path, body) {
    const response = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await response.json();
    if (!response.ok) throw new WebDriverError(response.status, json.value);
    return json.value;
  }

  /** Runs a function body in the page; `arguments` are the args. */
  execute(script, ...args) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  /** Runs an async function body; its value comes back when the promise settles. */
  evaluate(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: describe(error) }));
      function describe(error) {
        return { type: typeof error, isError: error instanceof Error, text: String(error) };
      }`;
    return this.command("POST", "/execute/async", { script, args }).then((result) => {
      if (!result.ok) throw Object.assign(new Error(result.error.text), { page: result.error });
      return result.value;
    });
  }

  navigate(url) {
    return this.command("POST", "/url", { url });
  }

  url() {
    return this.command("GET", "/url");
  }

  title() {
    return this.command("GET", "/title");
  }

  async alertText() {
    try {
      return await this.command("GET", "/alert/text");
    } catch (error) {
      if (error.code === "no such alert") return null;
      throw error;
    }
  }

  windowRect() {
    return this.command("GET", "/window/rect");
  }

  closeWindow() {
    return this.command("DELETE", "/window");
  }

  delete() {
    return fetch(`${this.base}/session/${this.id}`, { method: "DELETE" }).catch(() => {});
  }
}

export async function newSession(base, capabilities) {
  const response = await fetch(`${base}/session`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ capabilities: { alwaysMatch: capabilities } }),
  });
  const json = await response.json();
  if (!response.ok) throw new WebDriverError(response.status, json.value);
  return new Session(base, json.value.sessionId);
}

/** Polls `probe` until it returns a truthy value or the time is up. */
export async function waitFor(probe, { timeout = 15000, interval = 100, what = "condition" } = {}) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await new Promise((r) => setTimeout(r, interval));
  }
  throw new Error(`timed out waiting for ${what}: ${last}`);
}
