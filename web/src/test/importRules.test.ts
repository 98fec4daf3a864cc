import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, it } from "vitest";
import {
  featureCycle,
  featureDependency,
  layoutViolation,
  packageViolation,
  readImports,
  resolveInSrc,
  type ImportLine,
} from "./importRules";

const SRC = path.resolve(__dirname, "..");

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sourceFiles(full);
    return /\.(ts|tsx)$/.test(entry.name) ? [full] : [];
  });
}

/** Every import line of src/ with its file and, for a module of src/, the module it names. */
function* sourceImports(): Generator<{ file: string; line: ImportLine; target: string | null }> {
  for (const full of sourceFiles(SRC)) {
    const file = path.relative(SRC, full).split(path.sep).join("/");
    if (file === "test/importRules.test.ts") continue; // its cases are sample import lines
    for (const line of readImports(readFileSync(full, "utf8"))) yield { file, line, target: resolveInSrc(file, line.specifier) };
  }
}

describe("page layout", () => {
  it("no import in src/ breaks the layout's rules", () => {
    const broken: string[] = [];
    for (const { file, line, target } of sourceImports()) {
      const why = target === null ? packageViolation(file, line) : layoutViolation(file, target);
      if (why) broken.push(`${file}: "${line.specifier}" — ${why}`);
    }
    expect(broken).toEqual([]);
  });

  it("no two features depend on each other, directly or through others", () => {
    const dependencies = new Map<string, Set<string>>();
    for (const { file, target } of sourceImports()) {
      const edge = target === null ? null : featureDependency(file, target);
      if (!edge) continue;
      const [from, to] = edge;
      dependencies.set(from, (dependencies.get(from) ?? new Set()).add(to));
    }
    expect(featureCycle(dependencies)).toBeNull();
  });

  it("finds a chain of features that comes back to its start", () => {
    const graph = (edges: string[]) => {
      const map = new Map<string, Set<string>>();
      for (const [from, to] of edges.map((e) => e.split(">"))) map.set(from!, (map.get(from!) ?? new Set()).add(to!));
      return map;
    };
    expect(featureCycle(graph(["canvas>gallery", "gallery>media", "canvas>media"]))).toBeNull();
    expect(featureCycle(graph(["canvas>runs", "runs>gallery", "gallery>runs"]))).toEqual(["runs", "gallery", "runs"]);
    expect(featureDependency("features/gallery/GalleryTile.tsx", "features/media/index")).toEqual(["gallery", "media"]);
    expect(featureDependency("features/nodes/image/ImageNode.tsx", "features/nodes/frame/Frame")).toBeNull();
  });

  it("reads every kind of import line", () => {
    const source = [
      'import { a } from "./a";',
      'import type { B } from "../b";',
      "import {\n  c,\n  d,\n} from '@scope/pkg/sub';",
      'export { e } from "./e";',
      'export * from "./f";',
      'import "./g.css";',
      'const h = await import("./h");',
    ].join("\n");
    expect(readImports(source)).toEqual([
      { specifier: "./a", typeOnly: false },
      { specifier: "../b", typeOnly: true },
      { specifier: "@scope/pkg/sub", typeOnly: false },
      { specifier: "./e", typeOnly: false },
      { specifier: "./f", typeOnly: false },
      { specifier: "./g.css", typeOnly: false },
      { specifier: "./h", typeOnly: false },
    ]);
  });

  it.each([
    // importing file, specifier, allowed
    ["core/graph/graph.ts", "../models", true],
    ["core/graph/graph.ts", "../../platform/ipc", false],
    ["core/models/x.ts", "../../features/runs", false],
    ["platform/credentials.ts", "./ipc", true],
    ["platform/credentials.ts", "../core/uuid", true],
    ["platform/credentials.ts", "../features/settings", false],
    ["ui/Toaster.tsx", "./toast", true],
    ["ui/Toaster.tsx", "../platform/ipc", false],
    ["features/runs/a.ts", "./b", true],
    ["features/runs/a.ts", "../../core/models/modelRef", true],
    ["features/runs/a.ts", "../../platform", true],
    ["features/runs/a.ts", "../../platform/ipc", false],
    ["app/start.ts", "../platform/safeLocalStorage", false],
    ["test/fakeIpc.ts", "../platform/ipc", true],
    ["features/runs/a.ts", "../../ui/toast", true],
    ["features/runs/a.ts", "../settings", true],
    ["features/runs/a.ts", "../settings/index", true],
    ["features/runs/a.ts", "../settings/settingsStore", false],
    ["features/nodes/image/Node.tsx", "../../canvas/deep/x", false],
    ["features/nodes/image/Node.tsx", "../frame/Frame", true],
    ["features/runs/a.ts", "../../app/routes", false],
    ["features/runs/a.ts", "../../test/fakeIpc", false],
    ["app/start.ts", "../test/fakeIpc", false],
    ["platform/ipc.test.ts", "../test/fakeIpc", true],
    ["features/runs/a.test.ts", "../../test/fakeIpc", true],
    ["app/routes.tsx", "../features/dashboard", true],
    ["app/routes.tsx", "../features/dashboard/Dashboard", false],
    ["test/fakeFal.ts", "../features/runs/falService", true],
    ["main.tsx", "./app/routes", true],
    ["test/renderApp.tsx", "../app/routes", true],
    ["features/runs/a.ts", "../../services/x", false],
  ])("%s importing %s: allowed %s", (file, specifier, allowed) => {
    const target = resolveInSrc(file, specifier);
    expect(target).not.toBeNull();
    expect(layoutViolation(file, target!) === null).toBe(allowed);
  });

  it.each([
    ["core/graph/types.ts", 'import type { Node } from "@xyflow/react";', true],
    ["core/graph/view.ts", 'import { useState } from "react";', false],
    ["core/models/x.ts", 'import { create } from "zustand/middleware";', false],
    ["features/runs/a.ts", 'import { create } from "zustand";', true],
  ])("%s: %s allowed %s", (file, source, allowed) => {
    const [line] = readImports(source);
    expect(packageViolation(file, line!) === null).toBe(allowed);
  });
});
