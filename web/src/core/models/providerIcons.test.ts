import { existsSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { ProviderIcons } from "./providerIcons";

describe("provider logos", () => {
  it("ships a file for every rule", () => {
    // Tests run from the page's folder.
    const folder = join(process.cwd(), "public/models-icons") + "/";
    const missing = [...new Set(ProviderIcons.map((r) => r.file))].filter((f) => !existsSync(folder + f));
    expect(missing).toEqual([]);
  });
});
