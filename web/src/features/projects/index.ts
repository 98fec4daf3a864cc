export {
  PROJECTS_STORAGE_KEY,
  PROJECTS_VERSION,
  upsertInto,
  useProjectsStore,
  type ProjectsActions,
  type ProjectsData,
  type ProjectsState,
} from "./projectsStore";
export { migrateProjectsState } from "./storedProjects";
export { createWorkflowState, useWorkflowStore, type WorkflowActions, type WorkflowState } from "./workflowStore";
