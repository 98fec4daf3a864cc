import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PROJECTS_STORAGE_KEY, useProjectsStore } from "./projectsStore";
import type { Project } from "../../core/graph/types";

const store = () => useProjectsStore.getState();
const stored = () => JSON.parse(localStorage.getItem(PROJECTS_STORAGE_KEY)!);
const project = (id: string, lastModified: number, extra: Partial<Project> = {}): Project => ({
  id,
  name: id,
  createdAt: lastModified,
  lastModified,
  nodes: [],
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
  ...extra,
});

async function reload(value?: unknown) {
  useProjectsStore.setState({ projects: [], activeProjectId: null });
  localStorage.clear();
  if (value !== undefined) localStorage.setItem(PROJECTS_STORAGE_KEY, typeof value === "string" ? value : JSON.stringify(value));
  await useProjectsStore.persist.rehydrate();
}

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  await reload();
});
afterEach(() => vi.useRealTimers());

describe("ProjectsStore persistence", () => {
  it("migrates an old value, filling createdAt, and writes it back at once as version 1", async () => {
    await reload({
      version: 0,
      state: {
        projects: [
          { ...project("a", 500), createdAt: undefined },
          { id: "b", name: "b", nodes: [], edges: [] },
          project("c", 300, { createdAt: 100 }),
        ],
        activeProjectId: "a",
        somethingElse: 1,
      },
    });
    expect(store().projects.map((p) => p.createdAt)).toEqual([500, 1_000_000, 100]);
    expect(store().activeProjectId).toBe("a");
    expect(stored().version).toBe(1);
    expect(stored().state.projects[1].createdAt).toBe(1_000_000);
    expect(stored().state).not.toHaveProperty("somethingElse");
  });

  it("uses a value without a version unchanged", async () => {
    await reload({ state: { projects: [{ id: "x", name: "x", lastModified: 5 }], activeProjectId: null } });
    expect(store().projects[0]).not.toHaveProperty("createdAt");
    expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).not.toContain('"version":1');
  });

  it("keeps defaults for a value that is not JSON, and replaces it on the next change", async () => {
    await reload("{broken");
    expect(store().projects).toEqual([]);
    const id = store().createProject("First");
    expect(stored()).toEqual({ state: { projects: [expect.objectContaining({ id, name: "First" })], activeProjectId: id }, version: 1 });
  });

  it("keeps working when local storage refuses writes", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => store().createProject("Kept in memory")).not.toThrow();
    expect(store().projects[0]!.name).toBe("Kept in memory");
    expect(error).toHaveBeenCalled();
  });
});

describe("ProjectsStore actions", () => {
  it("puts a new project first unsorted, and sorts on replacing one", () => {
    store().upsertProject(project("a", 300));
    store().upsertProject(project("b", 200));
    store().upsertProject(project("old", 100));
    expect(store().projects.map((p) => p.id)).toEqual(["old", "b", "a"]);
    store().upsertProject(project("b", 250));
    expect(store().projects.map((p) => p.id)).toEqual(["a", "b", "old"]);
  });

  it("creates with a trimmed name or the default and makes it active", () => {
    const a = store().createProject("  Storyboard ");
    const b = store().createProject("   ");
    expect(store().projects.map((p) => [p.id, p.name])).toEqual([
      [b, "Untitled Workflow"],
      [a, "Storyboard"],
    ]);
    expect(store().activeProjectId).toBe(b);
    expect(b).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(store().projects[0]).toMatchObject({ createdAt: 1_000_000, lastModified: 1_000_000, nodes: [], edges: [] });
  });

  it("renames trimmed and moves the project to the top; blanks or unknown ids change nothing", () => {
    store().upsertProject(project("a", 100));
    store().upsertProject(project("b", 200));
    store().renameProject("a", "   ");
    store().renameProject("zzz", "New");
    expect(store().projects.map((p) => p.name)).toEqual(["b", "a"]);
    store().renameProject("a", "  Renamed  ");
    expect(store().projects.map((p) => p.name)).toEqual(["Renamed", "b"]);
    expect(store().projects[0]!.lastModified).toBe(1_000_000);
  });

  it("duplicates deeply, first and active", () => {
    const nodes = [{ id: "n", type: "TextNode", position: { x: 1, y: 2 }, data: { kind: "TextNode", text: "hi" } }];
    store().upsertProject(project("a", 100, { nodes: nodes as Project["nodes"] }));
    const first = store().duplicateProject("a")!;
    const second = store().duplicateProject("a")!;
    expect(store().projects.map((p) => p.name)).toEqual(["a (Copy)", "a (Copy)", "a"]);
    expect(store().activeProjectId).toBe(second);
    const copy = store().projects.find((p) => p.id === first)!;
    (copy.nodes[0]!.data as { text: string }).text = "changed";
    copy.nodes[0]!.position.x = 99;
    const original = store().projects.find((p) => p.id === "a")!;
    expect(original.nodes[0]).toMatchObject({ position: { x: 1 }, data: { text: "hi" } });
    expect(store().duplicateProject("missing")).toBeNull();
  });

  it("moves the active project to the first remaining one on delete", () => {
    store().upsertProject(project("a", 100));
    store().upsertProject(project("b", 200));
    store().setActiveProjectId("b");
    store().deleteProject("b");
    expect(store().activeProjectId).toBe("a");
    store().deleteProject("a");
    expect(store().activeProjectId).toBeNull();
    expect(stored().state).toEqual({ projects: [], activeProjectId: null });
  });
});
