// The canvas page rendered in jsdom on a set of stored projects, for the page's tests.
import { act, render } from "@testing-library/react";
import { MemoryRouter, Route, Routes } from "react-router";
import { initialNodeData, type Project, type WorkflowNode } from "../../core/graph";
import { createWorkflowState, useProjectSaveState, useProjectsStore, useWorkflowStore } from "../projects";
import { UpdateContext, type UpdateContextValue } from "../updates";
import { CanvasPage } from "./CanvasPage";

export const node = (id: string, x = 0): WorkflowNode => ({ id, type: "ImageNode", position: { x, y: 0 }, data: initialNodeData("ImageNode") });
export const project = (id: string, name: string, nodes: unknown[], extra: Partial<Project> = {}): Project =>
  ({ id, name, createdAt: 1, lastModified: 1, nodes, edges: [], viewport: { x: 0, y: 0, zoom: 1 }, ...extra }) as Project;

export function open(projects: Project[], active = projects[0]!.id) {
  useWorkflowStore.setState(createWorkflowState());
  useProjectsStore.setState({ projects, activeProjectId: active });
  localStorage.clear();
  useProjectSaveState.setState({ failure: null });
  const noUpdate = { isUpdateAvailable: false, openUpdateModal() {} } as unknown as UpdateContextValue;
  return render(
    <UpdateContext.Provider value={noUpdate}>
      <MemoryRouter initialEntries={["/canvas"]}>
        <Routes>
          <Route path="/canvas" element={<CanvasPage />} />
          <Route path="/" element={<p>dashboard</p>} />
        </Routes>
      </MemoryRouter>
    </UpdateContext.Provider>,
  );
}

/** A key press that reaches the page's window listener. */
export const key = (init: KeyboardEventInit) => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, ...init })));
