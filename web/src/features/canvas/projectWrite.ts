// Writing the open workflow back into its project. The project's own name wins over the
// workflow's, so a rename made elsewhere lasts.
import type { Project, Workflow } from "../../core/graph";
import { useProjectsStore, useWorkflowStore } from "../projects";

export function projectRecord(workflow: Workflow, existing: Project | undefined, now: number): Project {
  return {
    id: workflow.id,
    name: existing?.name ?? workflow.name,
    createdAt: existing?.createdAt ?? now,
    lastModified: now,
    nodes: workflow.nodes,
    edges: workflow.edges,
    viewport: workflow.viewport,
  };
}

export const SAVE_MEASURE = "tessaloom:project-save";

/** Serialises and stores the whole project list (the benchmark reads the measure). */
export function writeOpenWorkflow(): void {
  const start = performance.now();
  const workflow = useWorkflowStore.getState();
  const projects = useProjectsStore.getState();
  projects.upsertProject(projectRecord(workflow, projects.projects.find((p) => p.id === workflow.id), Date.now()));
  try {
    performance.measure(SAVE_MEASURE, { start, end: performance.now() });
  } catch {
    // Timing is only for the benchmark.
  }
}

export const isProjectListed = (id: string) => useProjectsStore.getState().projects.some((p) => p.id === id);
