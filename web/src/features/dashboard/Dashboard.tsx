// The first page: the saved workflows, with search, two layouts and the project actions.
import { useCallback, useState } from "react";
import { Link, useNavigate } from "react-router";
import { Clock, LayoutGrid, List, Plus, Search, Settings } from "lucide-react";
import { useProjectsStore } from "../projects";
import { useSettingsStore } from "../settings";
import { UNTITLED_WORKFLOW } from "../../core/graph/types";
import { ApiKeyBanner } from "./ApiKeyBanner";
import { countLabel, filterProjects } from "./dashboardRules";
import { DeleteWorkflowDialog } from "./DeleteWorkflowDialog";
import { timeOfDayGreeting } from "../../core/formatRelativeTime";
import { NewWorkflowDialog } from "./NewWorkflowDialog";
import { WorkflowCard, type DashboardLayout } from "./WorkflowCard";
import "./Dashboard.css";

export function Dashboard() {
  const navigate = useNavigate();
  const projects = useProjectsStore((s) => s.projects);
  const falApiKey = useSettingsStore((s) => s.falApiKey);
  const [search, setSearch] = useState("");
  const [layout, setLayout] = useState<DashboardLayout>("grid");
  const [newDialogOpen, setNewDialogOpen] = useState(false);
  const [pendingDelete, setPendingDelete] = useState<{ id: string; name: string } | null>(null);

  // Stable handlers, so a card redraws only when its own project changes.
  const openProject = useCallback(
    (id: string) => {
      useProjectsStore.getState().setActiveProjectId(id);
      navigate("/canvas");
    },
    [navigate],
  );
  const renameProject = useCallback((id: string, name: string) => useProjectsStore.getState().renameProject(id, name), []);
  const duplicateProject = useCallback((id: string) => {
    useProjectsStore.getState().duplicateProject(id);
  }, []);
  const askDelete = useCallback((id: string) => {
    const project = useProjectsStore.getState().projects.find((p) => p.id === id);
    if (project) setPendingDelete({ id, name: project.name });
  }, []);

  const createWorkflow = (name: string) => {
    const store = useProjectsStore.getState();
    const id = store.createProject(name.trim() || UNTITLED_WORKFLOW);
    store.setActiveProjectId(id);
    setNewDialogOpen(false);
    navigate("/canvas");
  };

  const confirmDelete = () => {
    if (pendingDelete) useProjectsStore.getState().deleteProject(pendingDelete.id);
    setPendingDelete(null);
  };

  const visible = filterProjects(projects, search);
  const hasProjects = projects.length > 0;

  return (
    <div className="dashboard">
      <nav className="dashboard-sidebar" aria-label="Sections">
        <div className="dashboard-brand">Tessaloom</div>
        <div className="sidebar-entry" aria-current="page">
          <Clock size={16} aria-hidden="true" />
          Recent
        </div>
        <Link to="/settings" className="sidebar-entry sidebar-settings">
          <Settings size={16} aria-hidden="true" />
          Settings
        </Link>
      </nav>

      <main className="dashboard-main">
        <header className="dashboard-header">
          <div className="dashboard-title">
            <h1>{timeOfDayGreeting()}</h1>
            {hasProjects && <span className="dashboard-count">{countLabel(projects.length, "workflow")}</span>}
          </div>
          <div className="dashboard-tools">
            {hasProjects && (
              <>
                <label className="dashboard-search">
                  <Search size={14} aria-hidden="true" />
                  <input
                    className="field"
                    type="search"
                    aria-label="Search workflows"
                    placeholder="Search…"
                    value={search}
                    onChange={(e) => setSearch(e.target.value)}
                  />
                </label>
                <div className="layout-switch" role="group" aria-label="Layout">
                  <button
                    type="button"
                    className="icon-btn"
                    aria-label="Grid"
                    aria-pressed={layout === "grid"}
                    onClick={() => setLayout("grid")}
                  >
                    <LayoutGrid size={16} />
                  </button>
                  <button
                    type="button"
                    className="icon-btn"
                    aria-label="List"
                    aria-pressed={layout === "list"}
                    onClick={() => setLayout("list")}
                  >
                    <List size={16} />
                  </button>
                </div>
              </>
            )}
            <button type="button" className="btn btn-primary" onClick={() => setNewDialogOpen(true)}>
              <Plus size={16} aria-hidden="true" />
              New
            </button>
          </div>
        </header>

        <div className="dashboard-body">
          {!falApiKey && <ApiKeyBanner />}
          {!hasProjects ? (
            <div className="dashboard-empty">
              <h2>No workflows yet</h2>
              <p>Create your first workflow to start building AI pipelines.</p>
              <button type="button" className="btn btn-primary" onClick={() => setNewDialogOpen(true)}>
                <Plus size={16} aria-hidden="true" />
                Create Workflow
              </button>
            </div>
          ) : visible.length === 0 ? (
            <div className="dashboard-no-match">
              <Search size={20} aria-hidden="true" />
              <p>No workflows match “{search}”</p>
            </div>
          ) : (
            <div className={layout === "grid" ? "workflow-grid" : "workflow-list"}>
              {visible.map((project) => (
                <WorkflowCard
                  key={project.id}
                  project={project}
                  layout={layout}
                  onOpen={openProject}
                  onRename={renameProject}
                  onDuplicate={duplicateProject}
                  onDelete={askDelete}
                />
              ))}
            </div>
          )}
        </div>
      </main>

      <NewWorkflowDialog open={newDialogOpen} onOpenChange={setNewDialogOpen} onCreate={createWorkflow} />
      <DeleteWorkflowDialog
        open={pendingDelete !== null}
        onOpenChange={(open) => {
          if (!open) setPendingDelete(null);
        }}
        workflowName={pendingDelete?.name ?? ""}
        onConfirm={confirmDelete}
      />
    </div>
  );
}
