export {
  PROJECTS_STORAGE_KEY,
  PROJECTS_VERSION,
  migrateProjectsState,
  upsertInto,
  useProjectsStore,
  type ProjectsActions,
  type ProjectsData,
  type ProjectsState,
} from "./projectsStore";
export { createWorkflowState, useWorkflowStore, type WorkflowActions, type WorkflowState } from "./workflowStore";
