// The dashboard's filtering and renaming rules, apart from the views.
import type { Project } from "../../core/graph/types";

/** Blank search shows all; otherwise a case-insensitive substring of the name. Not trimmed. */
export function filterProjects(projects: readonly Project[], search: string): readonly Project[] {
  if (search.trim() === "") return projects;
  const needle = search.toLowerCase();
  return projects.filter((p) => p.name.toLowerCase().includes(needle));
}

/** The name to store after editing, or null when nothing should change. */
export function renamedName(current: string, edited: string): string | null {
  const trimmed = edited.trim();
  return trimmed && trimmed !== current ? trimmed : null;
}

export function countLabel(count: number, singular: string): string {
  return `${count} ${count === 1 ? singular : `${singular}s`}`;
}
