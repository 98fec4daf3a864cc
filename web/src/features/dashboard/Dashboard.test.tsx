import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useProjectsStore } from "../projects";
import { useSettingsStore } from "../settings";
import { renderApp } from "../../test/renderApp";
import { installFakeIpc } from "../../test/fakeIpc";
import type { Project } from "../../core/graph/types";
import { OPEN_CLICK_DELAY_MS } from "./WorkflowCard";

const project = (id: string, name: string, lastModified: number, nodes = 0): Project => ({
  id,
  name,
  createdAt: lastModified,
  lastModified,
  nodes: Array.from({ length: nodes }, (_, i) => ({
    id: `n${i}`,
    type: "TextNode" as const,
    position: { x: 0, y: 0 },
    data: {} as Project["nodes"][number]["data"],
  })),
  edges: [],
  viewport: { x: 0, y: 0, zoom: 1 },
});
const projects = () => useProjectsStore.getState().projects;

function setup(list: Project[] = [], falApiKey: string | null = "key") {
  useProjectsStore.setState({ projects: list, activeProjectId: null });
  useSettingsStore.setState({ falApiKey });
  const user = userEvent.setup({ advanceTimers: (ms) => vi.advanceTimersByTime(ms) });
  return { user, ...renderApp("/") };
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  installFakeIpc().handle("plugin:credentials|set", () => null);
});
afterEach(() => vi.useRealTimers());

describe("Dashboard", () => {
  it("shows only the greeting and New without projects, and the key notice without a key", async () => {
    const { user, router } = setup([], null);
    expect(screen.getByRole("heading", { level: 1 }).textContent).toMatch(/^Good (morning|afternoon|evening)$/);
    expect(screen.queryByRole("searchbox")).toBeNull();
    expect(screen.queryByRole("group", { name: "Layout" })).toBeNull();
    expect(screen.getByText("No workflows yet")).toBeTruthy();
    expect(screen.getByText("Add your Fal.ai API key to start generating")).toBeTruthy();
    act(() => useSettingsStore.setState({ falApiKey: "now-set" }));
    expect(screen.queryByText("Add your Fal.ai API key to start generating")).toBeNull();
    act(() => useSettingsStore.setState({ falApiKey: "" }));
    await user.click(screen.getByRole("button", { name: "Add Key" }));
    expect(router.state.location.pathname).toBe("/settings");
  });

  it("counts, searches and switches layout", async () => {
    const { user } = setup([project("a", "Alpha shots", 3, 2), project("b", "Beta", 2, 1)]);
    expect(screen.getByText("2 workflows")).toBeTruthy();
    expect(screen.getByText("2 nodes")).toBeTruthy();
    expect(screen.getByText("1 node")).toBeTruthy();
    await user.type(screen.getByRole("searchbox"), "ALPHA ");
    expect(screen.getAllByRole("button", { name: /^Open / }).map((c) => c.getAttribute("aria-label"))).toEqual(["Open Alpha shots"]);
    await user.clear(screen.getByRole("searchbox"));
    await user.type(screen.getByRole("searchbox"), "zeta");
    expect(screen.getByText("No workflows match “zeta”")).toBeTruthy();
    await user.clear(screen.getByRole("searchbox"));
    await user.click(screen.getByRole("button", { name: "List" }));
    expect(screen.getByRole("button", { name: "Open Beta" }).className).toContain("workflow-card-list");
  });

  it("opens a card on click and on Enter", async () => {
    const { user, router } = setup([project("a", "Alpha", 2), project("b", "Beta", 1)]);
    await user.click(screen.getByRole("button", { name: "Open Alpha" }));
    expect(router.state.location.pathname).toBe("/");
    act(() => vi.advanceTimersByTime(OPEN_CLICK_DELAY_MS));
    expect(router.state.location.pathname).toBe("/canvas");
    expect(useProjectsStore.getState().activeProjectId).toBe("a");

    await act(() => router.navigate("/"));
    screen.getByRole("button", { name: "Open Beta" }).focus();
    await user.keyboard("{Enter}");
    expect(router.state.location.pathname).toBe("/canvas");
    expect(useProjectsStore.getState().activeProjectId).toBe("b");
  });

  it("renames on double click without opening, committing trimmed on Enter", async () => {
    const { user, router } = setup([project("a", "Alpha", 2), project("b", "Beta", 1)]);
    await user.dblClick(screen.getByRole("button", { name: "Open Beta" }));
    act(() => vi.advanceTimersByTime(OPEN_CLICK_DELAY_MS + 50));
    expect(router.state.location.pathname).toBe("/");
    const input = screen.getByRole("textbox", { name: "Workflow name" });
    expect(document.activeElement).toBe(input);
    expect((input as HTMLInputElement).selectionEnd).toBe(4);
    await user.clear(input);
    await user.type(input, "  Gamma {Enter}");
    act(() => vi.advanceTimersByTime(OPEN_CLICK_DELAY_MS));
    expect(router.state.location.pathname).toBe("/");
    expect(projects().map((p) => p.name)).toEqual(["Gamma", "Alpha"]);
  });

  it("renames from the menu; Escape, blanks and the same name change nothing", async () => {
    const { user } = setup([project("a", "Alpha", 2)]);
    const rename = async () => {
      await user.click(screen.getByRole("button", { name: "Actions for Alpha" }));
      await user.click(screen.getByRole("menuitem", { name: "Rename" }));
      act(() => vi.advanceTimersByTime(50));
      return screen.getByRole("textbox", { name: "Workflow name" });
    };
    const renameSpy = vi.spyOn(useProjectsStore.getState(), "renameProject");
    await user.type(await rename(), "x{Escape}");
    await user.type(await rename(), "{Enter}");
    const blanks = await rename();
    await user.clear(blanks);
    await user.type(blanks, "   ");
    fireEvent.blur(blanks);
    expect(renameSpy).not.toHaveBeenCalled();
    expect(projects()[0]!.name).toBe("Alpha");
    const input = await rename();
    await user.type(input, " two");
    fireEvent.blur(input);
    expect(projects()[0]!.name).toBe("Alpha two");
    act(() => vi.advanceTimersByTime(OPEN_CLICK_DELAY_MS));
    expect(useProjectsStore.getState().activeProjectId).toBeNull();
  });

  it("duplicates and deletes through the menu and dialog", async () => {
    const { user } = setup([project("a", "Alpha", 2), project("b", "Beta", 1)]);
    await user.click(screen.getByRole("button", { name: "Actions for Beta" }));
    await user.click(screen.getByRole("menuitem", { name: "Duplicate" }));
    expect(projects().map((p) => p.name)).toEqual(["Beta (Copy)", "Alpha", "Beta"]);
    expect(screen.getAllByRole("button", { name: /^Open / })[0]!.getAttribute("aria-label")).toBe("Open Beta (Copy)");

    await user.click(screen.getByRole("button", { name: "Actions for Alpha" }));
    await user.click(screen.getByRole("menuitem", { name: "Delete" }));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain('Are you sure you want to delete "Alpha"? This action cannot be undone.');
    await user.click(within(dialog).getByRole("button", { name: "Cancel" }));
    expect(projects()).toHaveLength(3);

    await user.click(screen.getByRole("button", { name: "Actions for Alpha" }));
    await user.click(screen.getByRole("menuitem", { name: "Delete" }));
    await user.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Delete" }));
    expect(projects().map((p) => p.name)).toEqual(["Beta (Copy)", "Beta"]);
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => vi.advanceTimersByTime(OPEN_CLICK_DELAY_MS));
    expect(useProjectsStore.getState().activeProjectId).not.toBe("a");
  });

  it("creates a workflow from the dialog and goes to the canvas", async () => {
    const { user, router } = setup();
    await user.click(screen.getByRole("button", { name: "Create Workflow" }));
    const dialog = screen.getByRole("dialog", { name: "New Workflow" });
    act(() => vi.advanceTimersByTime(100));
    const field = within(dialog).getByPlaceholderText("Workflow name…");
    expect(document.activeElement).toBe(field);
    await user.type(field, "   {Enter}");
    expect(router.state.location.pathname).toBe("/canvas");
    expect(projects()[0]!.name).toBe("Untitled Workflow");
    expect(useProjectsStore.getState().activeProjectId).toBe(projects()[0]!.id);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
