import { act, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PROJECTS_STORAGE_KEY, useProjectsStore } from "../features/projects";
import type { Project } from "../core/graph";
import { installFakeIpc } from "../test/fakeIpc";
import { renderApp } from "../test/renderApp";

const project = (name: unknown): Project =>
  ({ id: "p1", name, createdAt: 1, lastModified: 1, nodes: [], edges: [], viewport: { x: 0, y: 0, zoom: 1 } }) as Project;

afterEach(() => useProjectsStore.setState({ projects: [], activeProjectId: null }));

describe("a page that fails to render", () => {
  it("shows the error inside the layout, changes no stored data, and leads back once the page can render", async () => {
    installFakeIpc();
    vi.spyOn(console, "error").mockImplementation(() => {});
    vi.spyOn(console, "warn").mockImplementation(() => {});
    // A name that is an object cannot be drawn: the dashboard throws while rendering.
    useProjectsStore.setState({ projects: [project({ text: "x" })], activeProjectId: null });
    localStorage.setItem(PROJECTS_STORAGE_KEY, "stored text");

    renderApp("/");
    expect(await screen.findByRole("heading", { name: "Something went wrong" })).toBeTruthy();
    expect(screen.getByRole("region", { name: "Notifications (F8)" })).toBeTruthy();
    expect(useProjectsStore.getState().projects).toHaveLength(1);
    expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).toBe("stored text");

    act(() => useProjectsStore.setState({ projects: [project("Readable")] }));
    await userEvent.click(screen.getByRole("button", { name: "Go to Dashboard" }));
    expect(await screen.findByText("Readable")).toBeTruthy();
    expect(screen.queryByRole("heading", { name: "Something went wrong" })).toBeNull();
  });
});
