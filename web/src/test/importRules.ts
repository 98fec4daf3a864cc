// The page's layout rules, read from import lines. Paths are relative to src/ with "/" separators.
//   core/      imports only core/ (and no UI, state or service library at run time)
//   platform/  imports only platform/ and core/; everything else (but test/) imports it through its
//              index.ts, whose `invoke` is the typed one
//   ui/        imports only ui/ and core/
//   features/  import core/, ui/, platform/, their own folder, and another feature only through
//              its index.ts; no two features depend on each other, however indirectly
//   app/       wiring: imports anything (features through their index.ts); imported only by app/,
//              main.tsx and test/
//   test/      fakes and render helpers: imports anything; only tests (*.test.ts[x]) import it
import path from "node:path";

export interface ImportLine {
  specifier: string;
  /** `import type` / `export type`: erased at build time. */
  typeOnly: boolean;
}

const IMPORT_PATTERN =
  /\b(?:import|export)\s+(type\s+)?[^'";]*?\bfrom\s*["']([^"']+)["']|\bimport\s*\(\s*["']([^"']+)["']\s*\)|^\s*import\s*["']([^"']+)["']/gm;

/** Every module specifier a source file names: static, re-export, side-effect and dynamic imports. */
export function readImports(source: string): ImportLine[] {
  const found: ImportLine[] = [];
  for (const match of source.matchAll(IMPORT_PATTERN)) {
    const specifier = match[2] ?? match[3] ?? match[4];
    if (specifier) found.push({ specifier, typeOnly: match[1] !== undefined });
  }
  return found;
}

// Libraries that make code React-, state- or network-bound; core/ stays plain TypeScript.
const NOT_IN_CORE = ["react", "react-dom", "react-router", "@xyflow/react", "zustand", "@fal-ai/client", "lucide-react"];

type Area = "core" | "platform" | "ui" | "features" | "app" | "test" | "main" | "other";

function areaOf(file: string): Area {
  if (file === "main.tsx") return "main";
  const top = file.split("/")[0] ?? "";
  return (["core", "platform", "ui", "features", "app", "test"] as const).find((a) => a === top) ?? "other";
}

function featureOf(file: string): string | undefined {
  const parts = file.split("/");
  return parts[0] === "features" ? parts[1] : undefined;
}

const isTest = (file: string) => /\.test\.tsx?$/.test(file);

/**
 * Why an import breaks the layout, or null when it is allowed. `file` is the importing file and
 * `target` the imported module, both relative to src/ (the target without its extension, or with
 * "/index" for a folder).
 */
export function layoutViolation(file: string, target: string): string | null {
  const from = areaOf(file);
  const to = areaOf(target);
  if (to === "other") return `${target} is outside the page's layout`;
  if (to === "app" && !["app", "main", "test"].includes(from)) return "only app/ and main.tsx import app/";
  if (to === "test") return from === "test" || isTest(file) ? null : "only tests import test/";
  if (to === "platform" && from !== "platform" && from !== "test" && target !== "platform" && target !== "platform/index") {
    return "import platform/ through its index.ts (its invoke is the typed one)";
  }
  switch (from) {
    case "core":
      return to === "core" ? null : "core/ imports only core/";
    case "platform":
      return to === "platform" || to === "core" ? null : "platform/ imports only platform/ and core/";
    case "ui":
      return to === "ui" || to === "core" ? null : "ui/ imports only ui/ and core/";
    default:
      return from === "test" ? null : featureEntryViolation(file, target);
  }
}

/** Code outside a feature reaches it only through features/<name>/index.ts. */
function featureEntryViolation(file: string, target: string): string | null {
  const other = featureOf(target);
  if (other === undefined || other === featureOf(file)) return null;
  const parts = target.split("/");
  const throughIndex = parts.length === 2 || (parts.length === 3 && parts[2] === "index");
  return throughIndex ? null : `import features/${other} through its index.ts, not ${target}`;
}

/** Why a bare (package) import breaks the layout, or null. */
export function packageViolation(file: string, line: ImportLine): string | null {
  if (areaOf(file) !== "core" || line.typeOnly) return null;
  const name = line.specifier.startsWith("@") ? line.specifier.split("/").slice(0, 2).join("/") : line.specifier.split("/")[0];
  return NOT_IN_CORE.includes(name ?? "") ? `core/ stays plain TypeScript; it may not load ${name}` : null;
}

/** The src-relative module a relative specifier names, or null for a package or a file outside src/. */
export function resolveInSrc(file: string, specifier: string): string | null {
  if (!specifier.startsWith(".")) return null;
  const joined = path.posix.normalize(path.posix.join(path.posix.dirname(file), specifier));
  if (joined.startsWith("..")) return null;
  return joined.replace(/\.(tsx?|mjs|js)$/, "");
}

/** The feature a src-relative import crosses into, when `file` is in another feature. */
export function featureDependency(file: string, target: string): [string, string] | null {
  const from = featureOf(file);
  const to = featureOf(target);
  return from !== undefined && to !== undefined && from !== to ? [from, to] : null;
}

/** One chain of features that leads back to where it started ("a", "b", "a"), or null. */
export function featureCycle(dependencies: ReadonlyMap<string, ReadonlySet<string>>): string[] | null {
  const done = new Set<string>();
  const trail: string[] = [];
  const visit = (feature: string): string[] | null => {
    const open = trail.indexOf(feature);
    if (open >= 0) return [...trail.slice(open), feature];
    if (done.has(feature)) return null;
    trail.push(feature);
    for (const next of dependencies.get(feature) ?? []) {
      const cycle = visit(next);
      if (cycle) return cycle;
    }
    trail.pop();
    done.add(feature);
    return null;
  };
  for (const feature of dependencies.keys()) {
    const cycle = visit(feature);
    if (cycle) return cycle;
  }
  return null;
}
