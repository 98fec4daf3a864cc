// The pill at the top left: home, the project's name (press to rename) and the project menu.
import { Check, Ellipsis, House, Plus } from "lucide-react";
import { memo, useEffect, useRef, useState } from "react";
import { Link, useNavigate } from "react-router";
import type { Project } from "../../core/graph";
import { DropdownMenu } from "../../ui";

export interface ProjectBarProps {
  projectName: string;
  projects: readonly Project[];
  currentProjectId: string;
  onProjectSelect(id: string): void;
  onNewProject(): void;
  onRename(name: string): void;
}

/** The name to report for an edit, or none when it is empty or unchanged. */
export function renamedTo(edited: string, shown: string): string | undefined {
  const name = edited.trim();
  return name && name !== shown ? name : undefined;
}

export const ProjectBar = memo(function ProjectBar({ projectName, projects, currentProjectId, onProjectSelect, onNewProject, onRename }: ProjectBarProps) {
  const navigate = useNavigate();
  const [renaming, setRenaming] = useState(false);
  const [edited, setEdited] = useState(projectName);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => setEdited(projectName), [projectName]);

  const start = () => {
    setEdited(projectName);
    setRenaming(true);
    setTimeout(() => inputRef.current?.select());
  };
  const commit = () => {
    const name = renamedTo(edited, projectName);
    if (name) onRename(name);
    setRenaming(false);
  };
  const cancel = () => {
    setEdited(projectName);
    setRenaming(false);
  };

  return (
    <div className="project-bar">
      <Link to="/" className="project-bar-home" title="Home" aria-label="Home">
        <House size={16} aria-hidden="true" />
      </Link>
      <div className="project-bar-divider" />
      {renaming ? (
        <div className="project-rename">
          <input
            ref={inputRef}
            type="text"
            aria-label="Project name"
            value={edited}
            onChange={(event) => setEdited(event.target.value)}
            onBlur={commit}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                commit();
              } else if (event.key === "Escape") {
                cancel();
              }
            }}
          />
          <button type="button" aria-label="Save name" className="project-rename-confirm" onMouseDown={(e) => e.preventDefault()} onClick={commit}>
            <Check size={14} aria-hidden="true" />
          </button>
        </div>
      ) : (
        <button type="button" className="project-name" title="Click to rename" onClick={start}>
          {projectName}
        </button>
      )}
      <DropdownMenu
        label="Project menu"
        triggerTitle="Project menu"
        triggerClassName="project-bar-menu"
        trigger={<Ellipsis size={16} aria-hidden="true" />}
        align="end"
        items={[
          { kind: "label", label: "Switch Project" },
          {
            kind: "radio",
            value: currentProjectId,
            onValueChange: onProjectSelect,
            options: projects.map((p) => ({ value: p.id, label: p.name })),
          },
          { kind: "separator" },
          { label: "New project", icon: <Plus size={16} aria-hidden="true" />, onSelect: onNewProject },
          { kind: "separator" },
          { label: "Go to Dashboard", icon: <House size={16} aria-hidden="true" />, onSelect: () => navigate("/") },
        ]}
      />
    </div>
  );
});
