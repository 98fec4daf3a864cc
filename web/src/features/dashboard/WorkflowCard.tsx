// One saved workflow, as a card (grid) or a row (list). A click opens it; a double click, or
// "Rename" in its menu, edits its name in place.
import { memo, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import { Copy, MoreHorizontal, Pencil, Trash2, Workflow as WorkflowIcon } from "lucide-react";
import { DropdownMenu } from "../../ui/DropdownMenu";
import type { Project } from "../../core/graph/types";
import { countLabel, renamedName } from "./dashboardRules";
import { formatRelativeTime } from "../../core/formatRelativeTime";

export type DashboardLayout = "grid" | "list";

/**
 * A single click waits this long before opening, so the second click of a double click can
 * turn it into renaming instead (opening would otherwise leave the page at the first click).
 */
export const OPEN_CLICK_DELAY_MS = 250;
const RENAME_FOCUS_DELAY_MS = 50;

export interface WorkflowCardProps {
  project: Project;
  layout: DashboardLayout;
  onOpen(id: string): void;
  onRename(id: string, name: string): void;
  onDuplicate(id: string): void;
  onDelete(id: string): void;
}

function WorkflowCardView({ project, layout, onOpen, onRename, onDuplicate, onDelete }: WorkflowCardProps) {
  const [renaming, setRenaming] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [editedName, setEditedName] = useState(project.name);
  const inputRef = useRef<HTMLInputElement>(null);
  const openTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  // Set once an edit has been committed or cancelled, so a late blur does not commit again.
  const editDone = useRef(false);

  useEffect(() => () => clearTimeout(openTimer.current), []);

  useEffect(() => {
    if (!renaming) return;
    const timer = setTimeout(() => {
      inputRef.current?.focus();
      inputRef.current?.select();
    }, RENAME_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [renaming]);

  const startRenaming = () => {
    clearTimeout(openTimer.current);
    editDone.current = false;
    setEditedName(project.name);
    setRenaming(true);
  };

  const finishRenaming = (commit: boolean) => {
    if (editDone.current) return;
    editDone.current = true;
    if (commit) {
      const name = renamedName(project.name, editedName);
      if (name !== null) onRename(project.id, name);
    }
    setRenaming(false);
  };

  const onClick = (event: MouseEvent) => {
    if (renaming) return;
    clearTimeout(openTimer.current);
    if (event.detail > 1) return; // the second click of a double click
    openTimer.current = setTimeout(() => onOpen(project.id), OPEN_CLICK_DELAY_MS);
  };

  const onDoubleClick = () => {
    if (!renaming) startRenaming();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || renaming) return;
    if (event.key === "Enter") {
      event.preventDefault();
      onOpen(project.id);
    }
  };

  const name = renaming ? (
    <input
      ref={inputRef}
      className="field workflow-name-input"
      aria-label="Workflow name"
      value={editedName}
      onChange={(e) => setEditedName(e.target.value)}
      onBlur={() => finishRenaming(true)}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          finishRenaming(true);
        } else if (e.key === "Escape") {
          e.preventDefault();
          e.stopPropagation();
          finishRenaming(false);
        }
      }}
    />
  ) : (
    <span className="workflow-name" title={project.name}>
      {project.name}
    </span>
  );

  const menu = (
    <DropdownMenu
      label={`Actions for ${project.name}`}
      triggerClassName="icon-btn workflow-menu-button"
      onOpenChange={setMenuOpen}
      trigger={<MoreHorizontal size={16} />}
      items={[
        { label: "Rename", icon: <Pencil size={14} />, onSelect: startRenaming },
        { label: "Duplicate", icon: <Copy size={14} />, onSelect: () => onDuplicate(project.id) },
        { kind: "separator" },
        { label: "Delete", icon: <Trash2 size={14} />, danger: true, onSelect: () => onDelete(project.id) },
      ]}
    />
  );

  const age = formatRelativeTime(project.lastModified);
  const nodeCount = project.nodes.length;

  return (
    <div
      role="button"
      tabIndex={0}
      aria-label={`Open ${project.name}`}
      className={`workflow-card workflow-card-${layout}`}
      data-renaming={renaming || undefined}
      data-menu-open={menuOpen || undefined}
      onClick={onClick}
      onDoubleClick={onDoubleClick}
      onKeyDown={onKeyDown}
    >
      {layout === "grid" ? (
        <>
          <div className="workflow-preview">
            <WorkflowIcon size={28} aria-hidden="true" />
            {nodeCount > 0 && <span className="workflow-node-count">{countLabel(nodeCount, "node")}</span>}
          </div>
          <div className="workflow-meta">
            {name}
            <span className="workflow-age">{age}</span>
          </div>
          <div className="workflow-menu workflow-menu-corner">{menu}</div>
        </>
      ) : (
        <>
          <WorkflowIcon size={16} aria-hidden="true" className="workflow-row-icon" />
          <div className="workflow-row-name">{name}</div>
          <span className="workflow-node-count">{countLabel(nodeCount, "node")}</span>
          <span className="workflow-age workflow-age-column">{age}</span>
          <div className="workflow-menu">{menu}</div>
        </>
      )}
    </div>
  );
}

export const WorkflowCard = memo(WorkflowCardView);
