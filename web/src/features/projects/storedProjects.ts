// Reading the stored projects value, which is outside input: each project is read on its own,
// members with a safe default are repaired, and an entry that cannot be read is left out of the
// list (the stored text keeps it until a backup of that text has been made; see persistOptions).
import { repairViewport, UNTITLED_WORKFLOW, type Project } from "../../core/graph";
import type { StoredRead } from "../../platform";
import { isRecord } from "../../core/isRecord";

export interface ProjectsData {
  projects: Project[];
  activeProjectId: string | null;
}

// The range a Date can hold; anything else cannot be shown as a time.
const MAX_TIME = 8.64e15;

/** A stored time in milliseconds; a text holding a number or a date is read as that time. */
export function readTime(value: unknown): number | undefined {
  let time = value;
  if (typeof value === "string" && value.trim()) {
    time = /^\s*-?\d+(\.\d+)?\s*$/.test(value) ? Number(value) : Date.parse(value);
  }
  return typeof time === "number" && Number.isFinite(time) && Math.abs(time) <= MAX_TIME ? time : undefined;
}

/** Older values lack `createdAt`: take it from `lastModified`, else from now. Entries that are not objects pass unchanged. */
export function migrateProjectsState(stored: unknown, now: number = Date.now()): unknown {
  if (!isRecord(stored) || !Array.isArray(stored.projects)) return stored;
  return {
    ...stored,
    projects: stored.projects.map((p: unknown) =>
      isRecord(p) ? { ...p, createdAt: p.createdAt ?? p.lastModified ?? now } : p,
    ),
  };
}

/**
 * One stored project, or undefined when it cannot be read (not an object, no id). `lossless` is
 * false when a stored member was replaced by its default (a name that is an object, a date that
 * is no time, a graph list that is not a list, a viewport out of range).
 */
export function readStoredProject(raw: unknown, now: number): { project: Project; lossless: boolean } | undefined {
  if (!isRecord(raw) || typeof raw.id !== "string" || !raw.id) return undefined;
  let lossless = true;
  const member = <T,>(key: string, value: T | undefined, fallback: T): T => {
    if (value !== undefined) return value;
    if (raw[key] !== undefined) lossless = false;
    return fallback;
  };
  const createdAt = readTime(raw.createdAt);
  const lastModified = readTime(raw.lastModified);
  if ((createdAt !== undefined && raw.createdAt !== createdAt) || (lastModified !== undefined && raw.lastModified !== lastModified)) {
    lossless = false; // a date stored as text is rewritten as a number
  }
  const viewport = repairViewport(raw.viewport);
  if (raw.viewport !== undefined && JSON.stringify(raw.viewport) !== JSON.stringify(viewport)) lossless = false;
  const project: Project = {
    ...(raw as unknown as Project),
    name: member("name", typeof raw.name === "string" ? raw.name : undefined, UNTITLED_WORKFLOW),
    createdAt: member("createdAt", createdAt, lastModified ?? now),
    lastModified: member("lastModified", lastModified, createdAt ?? now),
    // The canvas repairs the nodes and edges themselves when it opens the project.
    nodes: member("nodes", Array.isArray(raw.nodes) ? raw.nodes : undefined, []),
    edges: member("edges", Array.isArray(raw.edges) ? raw.edges : undefined, []),
    viewport,
  };
  return { project, lossless };
}

/**
 * The stored projects state of any version, read entry by entry. An older version is migrated
 * first and written back at once; a newer one is read as well as it can be.
 */
export function readStoredProjects(state: unknown, storedVersion: number | undefined, currentVersion: number, now: number): StoredRead<ProjectsData> {
  const older = storedVersion !== undefined && storedVersion < currentVersion;
  const source = older ? migrateProjectsState(state, now) : state;
  const result: ProjectsData = { projects: [], activeProjectId: null };
  if (!isRecord(source)) return { state: result, lossless: source === undefined, rewriteNow: older };
  let lossless = true;
  const ids = new Set<string>();
  if (Array.isArray(source.projects)) {
    for (const raw of source.projects) {
      const read = readStoredProject(raw, now);
      // Two entries with one id cannot both be addressed: the later one is set aside.
      if (!read || ids.has(read.project.id)) {
        lossless = false;
        continue;
      }
      ids.add(read.project.id);
      if (!read.lossless) lossless = false;
      result.projects.push(read.project);
    }
  } else if (source.projects !== undefined) {
    lossless = false;
  }
  const active = source.activeProjectId;
  if (typeof active === "string") result.activeProjectId = active;
  else if (active !== undefined && active !== null) lossless = false;
  return { state: result, lossless, rewriteNow: older };
}
