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
export { useProjectSaveState, type ProjectSaveState } from "./projectSaveState";
export { isProjectListed, projectRecord, writeOpenWorkflow, writeWorkflowIfOpen } from "./openWorkflowWrite";
export { restoreStoredTexts, type ReadText } from "./restoreStoredTexts";
export { rememberFileText, STORED_PREVIEW_CHARS, STORED_TEXT_LIMIT } from "./storedText";
