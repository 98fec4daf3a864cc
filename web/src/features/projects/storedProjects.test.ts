import { describe, expect, it } from "vitest";
import { readStoredProject, readStoredProjects, readTime } from "./storedProjects";

const NOW = 1_000_000;
const good = { id: "a", name: "Alpha", createdAt: 10, lastModified: 20, nodes: [{ id: "n" }], edges: [], viewport: { x: 1, y: 2, zoom: 1.5 } };

describe("readStoredProject", () => {
  it.each([
    ["null", null],
    ["a number", 42],
    ["a text", "project"],
    ["a list", [good]],
    ["an empty object", {}],
    ["an id that is not a text", { ...good, id: 7 }],
    ["an empty id", { ...good, id: "" }],
  ])("cannot read %s", (_, raw) => {
    expect(readStoredProject(raw, NOW)).toBeUndefined();
  });

  it("takes a well-formed project as it is", () => {
    expect(readStoredProject(good, NOW)).toEqual({ project: good, lossless: true });
  });

  it.each([
    ["a name that is an object", { name: { first: "x" } }, { name: "Untitled Workflow" }, false],
    ["a missing name", { name: undefined }, { name: "Untitled Workflow" }, true],
    ["a date written as an ISO text", { createdAt: "1970-01-01T00:00:01.000Z" }, { createdAt: 1000 }, false],
    ["a date written as a number in a text", { lastModified: "1234" }, { lastModified: 1234 }, false],
    ["a date that is no time", { createdAt: "soon", lastModified: { t: 1 } }, { createdAt: NOW, lastModified: NOW }, false],
    ["a date out of a Date's range", { createdAt: 1e300 }, { createdAt: 20 }, false],
    ["a missing createdAt", { createdAt: undefined }, { createdAt: 20 }, true],
    ["a missing lastModified", { lastModified: undefined }, { lastModified: 10 }, true],
    ["graph lists that are not lists", { nodes: "x", edges: { a: 1 } }, { nodes: [], edges: [] }, false],
    ["a viewport with a bad zoom", { viewport: { x: 1, y: 2, zoom: "big" } }, { viewport: { x: 1, y: 2, zoom: 1 } }, false],
    ["a missing viewport", { viewport: undefined }, { viewport: { x: 0, y: 0, zoom: 1 } }, true],
  ])("repairs %s", (_, change, repaired, lossless) => {
    const read = readStoredProject({ ...good, ...change }, NOW)!;
    expect(read.project).toEqual({ ...good, ...change, ...repaired });
    expect(read.lossless).toBe(lossless);
  });

  it("keeps members it does not know (a newer version's)", () => {
    expect(readStoredProject({ ...good, tags: ["x"] }, NOW)!.project).toMatchObject({ tags: ["x"] });
  });
});

describe("readTime", () => {
  it.each([
    [5, 5],
    [" 7 ", 7],
    ["1970-01-01T00:00:02Z", 2000],
    ["", undefined],
    [Infinity, undefined],
    [true, undefined],
  ])("%j → %j", (value, time) => expect(readTime(value)).toBe(time));
});

describe("readStoredProjects", () => {
  it("keeps the readable entries of a list with bad ones, and reports the loss", () => {
    const state = { projects: [null, 3, {}, good, { ...good, name: "Twin" }, { id: "b", name: { x: 1 } }], activeProjectId: "a" };
    const read = readStoredProjects(state, 1, 1, NOW);
    expect(read.state.projects.map((p) => [p.id, p.name])).toEqual([
      ["a", "Alpha"],
      ["b", "Untitled Workflow"],
    ]);
    expect(read.state.activeProjectId).toBe("a");
    expect(read).toMatchObject({ lossless: false, rewriteNow: false });
  });

  it("migrates an older version entry by entry without failing on a bad entry, and asks for a rewrite", () => {
    const read = readStoredProjects({ projects: [null, { id: "a", name: "A", lastModified: 5 }, { id: "b", name: "B" }] }, 0, 1, NOW);
    expect(read.state.projects.map((p) => [p.id, p.createdAt, p.lastModified])).toEqual([
      ["a", 5, 5],
      ["b", NOW, NOW],
    ]);
    expect(read).toMatchObject({ lossless: false, rewriteNow: true });
  });

  it.each([
    ["no state", undefined, true],
    ["a state that is a list", [good], false],
    ["projects that are not a list", { projects: { a: good } }, false],
    ["an active id that is not a text", { projects: [good], activeProjectId: 4 }, false],
  ])("reads %s as well as it can", (_, state, lossless) => {
    const read = readStoredProjects(state, 1, 1, NOW);
    expect(read.state.activeProjectId).toBeNull();
    expect(read.lossless).toBe(lossless);
  });
});
