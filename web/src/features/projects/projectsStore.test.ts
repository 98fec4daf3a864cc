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

  it("uses a value without a version without migrating or rewriting it", async () => {
    const text = JSON.stringify({ state: { projects: [{ id: "x", name: "x", lastModified: 5 }], activeProjectId: null } });
    await reload(text);
    expect(store().projects[0]).toMatchObject({ id: "x", createdAt: 5 });
    expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).toBe(text);
  });

  it("keeps defaults for a value that is not JSON, and backs it up before the next change replaces it", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await reload("{broken");
    expect(store().projects).toEqual([]);
    const id = store().createProject("First");
    expect(stored()).toEqual({ state: { projects: [expect.objectContaining({ id, name: "First" })], activeProjectId: id }, version: 1 });
    expect(localStorage.getItem(`${PROJECTS_STORAGE_KEY}-backup`)).toBe("{broken");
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

describe("ProjectsStore with a damaged or foreign stored value", () => {
  const BACKUP = `${PROJECTS_STORAGE_KEY}-backup`;
  const malformed = (version: number) =>
    JSON.stringify({
      state: {
        projects: [null, 7, {}, { id: "b", name: { text: "B" }, lastModified: "1970-01-01T00:00:00.300Z" }, project("a", 200)],
        activeProjectId: "a",
      },
      version,
    });

  it("lists the readable projects, leaves the value alone at start, and backs it up before the first change", async () => {
    const text = malformed(1);
    await reload(text);
    expect(store().projects.map((p) => [p.id, p.name, p.lastModified])).toEqual([
      ["b", "Untitled Workflow", 300],
      ["a", "a", 200],
    ]);
    expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).toBe(text);
    expect(localStorage.getItem(BACKUP)).toBeNull();

    store().renameProject("a", "Renamed");
    expect(localStorage.getItem(BACKUP)).toBe(text);
    expect(stored().state.projects.map((p: Project) => p.name)).toEqual(["Renamed", "Untitled Workflow"]);
    store().renameProject("b", "Second change");
    expect(localStorage.getItem(`${BACKUP}-2`)).toBeNull();
  });

  it("migrates an older value with a bad entry, backing it up before writing it back at once", async () => {
    const text = malformed(0);
    await reload(text);
    expect(store().projects.map((p) => p.id)).toEqual(["b", "a"]);
    expect(localStorage.getItem(BACKUP)).toBe(text);
    expect(stored().version).toBe(1);
  });

  it("reads a newer version as well as it can and writes it only on the next change, after a backup", async () => {
    const text = JSON.stringify({ state: { projects: [project("a", 200), { id: "z", kind: "folder" }], activeProjectId: null, folders: [] }, version: 9 });
    await reload(text);
    expect(store().projects.map((p) => p.id)).toEqual(["a", "z"]);
    expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).toBe(text);

    store().createProject("New");
    expect(localStorage.getItem(BACKUP)).toBe(text);
    expect(stored().version).toBe(1);
  });

  it("takes the next free backup key, and leaves the value alone while no backup can be written", async () => {
    const text = malformed(1);
    await reload(text);
    localStorage.setItem(BACKUP, "an older backup");
    const realSetItem = Storage.prototype.setItem;
    const refuse = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (this: Storage, key, value) {
      if (key.includes("-backup")) throw new DOMException("full", "QuotaExceededError");
      realSetItem.call(this, key, value);
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    store().renameProject("a", "Kept in memory");
    expect(store().projects[0]!.name).toBe("Kept in memory");
    expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).toBe(text);

    refuse.mockRestore();
    store().renameProject("a", "Saved");
    expect(localStorage.getItem(BACKUP)).toBe("an older backup");
    expect(localStorage.getItem(`${BACKUP}-2`)).toBe(text);
    expect(stored().state.projects[0].name).toBe("Saved");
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
