import { describe, expect, it } from "vitest";
import { countLabel, filterProjects, renamedName } from "./dashboardRules";
import type { Project } from "../../core/graph/types";

const projects = ["Product Shots", "product video", "Trailer cut", "Two  Spaces"].map(
  (name, i): Project => ({ id: `p${i}`, name, createdAt: 0, lastModified: 0, nodes: [], edges: [], viewport: { x: 0, y: 0, zoom: 1 } }),
);
const names = (search: string) => filterProjects(projects, search).map((p) => p.name);

describe("dashboard rules", () => {
  it.each([
    ["", ["Product Shots", "product video", "Trailer cut", "Two  Spaces"]],
    ["   ", ["Product Shots", "product video", "Trailer cut", "Two  Spaces"]],
    ["PRODUCT", ["Product Shots", "product video"]],
    ["t ", ["Product Shots", "product video"]],
    ["o  s", ["Two  Spaces"]],
    ["zzz", []],
  ])("search %j shows %j", (search, expected) => {
    expect(names(search)).toEqual(expected);
  });

  it.each([
    ["Old", "  New  ", "New"],
    ["Old", "Old", null],
    ["Old", " Old ", null],
    ["Old", "   ", null],
    ["Old", "", null],
  ])("renaming %j to %j stores %j", (current, edited, result) => {
    expect(renamedName(current, edited)).toBe(result);
  });

  it("counts in singular and plural", () => {
    expect([0, 1, 2].map((n) => countLabel(n, "node"))).toEqual(["0 nodes", "1 node", "2 nodes"]);
  });
});
