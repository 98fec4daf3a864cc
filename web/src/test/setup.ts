import { afterEach } from "vitest";
import { cleanup } from "@testing-library/react";

// jsdom lays nothing out; the canvas library only needs these to exist.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;
(globalThis as Record<string, unknown>).DOMMatrixReadOnly ??= class {
  m22 = 1;
};

afterEach(() => {
  cleanup();
  delete window.__TESSALOOM_IPC__;
  localStorage.clear();
});
