// Writing the open workflow back into its project. The project's own name wins over the
// workflow's, so a rename made elsewhere lasts.
import { withHandlesInUse, type Project, type Workflow } from "../../core/graph";
import type { WriteOutcome } from "../../platform";
import { useProjectsStore } from "./projectsStore";
import { useProjectSaveState } from "./projectSaveState";
import { storedNodes } from "./storedText";
import { useWorkflowStore } from "./workflowStore";

export function projectRecord(workflow: Workflow, existing: Project | undefined, now: number): Project {
  return {
    id: workflow.id,
    name: existing?.name ?? workflow.name,
    createdAt: existing?.createdAt ?? now,
    lastModified: now,
    nodes: storedNodes(withHandlesInUse(workflow.nodes, workflow.edges)),
    edges: workflow.edges,
    viewport: workflow.viewport,
  };
}

/** Stores the whole project list with the open workflow in it, and says whether that was stored. */
export function writeOpenWorkflow(): WriteOutcome {
  const workflow = useWorkflowStore.getState();
  const projects = useProjectsStore.getState();
  projects.upsertProject(projectRecord(workflow, projects.projects.find((p) => p.id === workflow.id), Date.now()));
  const failure = useProjectSaveState.getState().failure;
  return failure === null ? { ok: true } : { ok: false, reason: failure };
}

export const isProjectListed = (id: string) => useProjectsStore.getState().projects.some((p) => p.id === id);

/** A run's end: its workflow is written at once, when it is still the open one and has a project. */
export function writeWorkflowIfOpen(workflowId: string): void {
  if (useWorkflowStore.getState().id === workflowId && isProjectListed(workflowId)) writeOpenWorkflow();
}
