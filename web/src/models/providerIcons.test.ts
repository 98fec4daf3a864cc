import { existsSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { ProviderIcons } from "./providerIcons";

describe("provider logos", () => {
  it("ships a file for every rule", () => {
    const folder = fileURLToPath(new URL("../../public/models-icons/", import.meta.url));
    const missing = [...new Set(ProviderIcons.map((r) => r.file))].filter((f) => !existsSync(folder + f));
    expect(missing).toEqual([]);
  });
});
