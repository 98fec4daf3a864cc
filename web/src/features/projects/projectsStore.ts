// Every saved workflow, as projects in local storage. Projects are the only stored form of a
// workflow; the list is kept newest change first.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { newUuid } from "../../core/uuid";
import { DEFAULT_VIEWPORT, UNTITLED_WORKFLOW, type Project } from "../../core/graph/types";
import { guardedJsonStorage, pickKnown } from "../../platform";
import { recordProjectsWrite } from "./projectSaveState";
import { readStoredProjects, type ProjectsData } from "./storedProjects";

export type { ProjectsData } from "./storedProjects";

export const PROJECTS_STORAGE_KEY = "tessaloom-projects";
export const PROJECTS_VERSION = 1;

export interface ProjectsActions {
  setActiveProjectId(id: string | null): void;
  upsertProject(project: Project): void;
  createProject(name?: string): string;
  deleteProject(id: string): void;
  renameProject(id: string, name: string): void;
  duplicateProject(id: string): string | null;
}

export type ProjectsState = ProjectsData & ProjectsActions;

export function upsertInto(projects: readonly Project[], project: Project): Project[] {
  const index = projects.findIndex((p) => p.id === project.id);
  if (index < 0) return [project, ...projects];
  const next = projects.slice();
  next[index] = project;
  // Array.prototype.sort is stable, so equal times keep their order.
  return next.sort((a, b) => b.lastModified - a.lastModified);
}

export const useProjectsStore = create<ProjectsState>()(
  persist(
    (set, get) => ({
      projects: [],
      activeProjectId: null,

      setActiveProjectId: (id) => set({ activeProjectId: id }),

      upsertProject: (project) => set((s) => ({ projects: upsertInto(s.projects, project) })),

      createProject: (name) => {
        const now = Date.now();
        const project: Project = {
          id: newUuid(),
          name: name?.trim() || UNTITLED_WORKFLOW,
          createdAt: now,
          lastModified: now,
          nodes: [],
          edges: [],
          viewport: { ...DEFAULT_VIEWPORT },
        };
        set((s) => ({ projects: [project, ...s.projects], activeProjectId: project.id }));
        return project.id;
      },

      deleteProject: (id) =>
        set((s) => {
          if (!s.projects.some((p) => p.id === id)) return s;
          const projects = s.projects.filter((p) => p.id !== id);
          const activeProjectId = s.activeProjectId === id ? (projects[0]?.id ?? null) : s.activeProjectId;
          return { projects, activeProjectId };
        }),

      renameProject: (id, name) => {
        const trimmed = name.trim();
        const project = get().projects.find((p) => p.id === id);
        if (!trimmed || !project) return;
        get().upsertProject({ ...project, name: trimmed, lastModified: Date.now() });
      },

      duplicateProject: (id) => {
        const source = get().projects.find((p) => p.id === id);
        if (!source) return null;
        const now = Date.now();
        const copy: Project = {
          id: newUuid(),
          name: `${source.name} (Copy)`,
          createdAt: now,
          lastModified: now,
          nodes: structuredClone(source.nodes),
          edges: structuredClone(source.edges),
          viewport: source.viewport ? { ...source.viewport } : { ...DEFAULT_VIEWPORT },
        };
        set((s) => ({ projects: [copy, ...s.projects], activeProjectId: copy.id }));
        return copy.id;
      },
    }),
    {
      name: PROJECTS_STORAGE_KEY,
      version: PROJECTS_VERSION,
      storage: guardedJsonStorage<ProjectsData>({
        version: PROJECTS_VERSION,
        read: (state, storedVersion) => readStoredProjects(state, storedVersion, PROJECTS_VERSION, Date.now()),
        onWrite: recordProjectsWrite,
      }),
      partialize: (s): ProjectsData => ({ projects: s.projects, activeProjectId: s.activeProjectId }),
      merge: (stored, current) => pickKnown(stored, current, ["projects", "activeProjectId"]),
    },
  ),
);
