// Measurements of the page that ./scripts/bench prints (bench/page_renders.sh); not tests.
import { defineConfig } from "vitest/config";
import base from "./vite.config";

export default defineConfig({
  ...base,
  test: { ...base.test, include: ["bench/**/*.measure.tsx"] },
});
