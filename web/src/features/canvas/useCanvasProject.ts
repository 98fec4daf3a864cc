// Which project the canvas shows, and when it is written back: the save status, the 600 ms
// debounced save, switching and creating projects, and the write when the page is left or
// hidden. The load guard keeps the writes of a load from counting as edits.
import { useCallback, useEffect, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { DEFAULT_VIEWPORT, repairStoredGraph, repairViewport, UNTITLED_WORKFLOW, type Project } from "../../core/graph";
import { toast } from "../../ui";
import { restoreStoredTexts, useProjectSaveState, useProjectsStore, useWorkflowStore } from "../projects";
import { afterPaint } from "./afterPaint";
import { OTHER_WRITER, type StatusEffect } from "./editRules";
import { isProjectListed, writeOpenWorkflow } from "./projectWrite";
import type { SaveStatus } from "./SaveBadge";

export const SAVE_DELAY_MS = 600;

export interface CanvasProject {
  status: SaveStatus;
  /** Why the last write of the projects failed, while it stands. */
  saveFailure: string | null;
  /** Runs a write of the open workflow as an edit with this effect on the status. */
  writeAs(effect: StatusEffect, write: () => void): void;
  /** Saves are held while a node drag is in progress. */
  setDragging(dragging: boolean): void;
  switchProject(id: string): void;
  newProject(): void;
}

function loadProject(project: Project) {
  const graph = repairStoredGraph(project.nodes, project.edges, Date.now());
  useWorkflowStore.getState().loadWorkflow(project.id, project.name, graph.nodes, graph.edges, repairViewport(project.viewport));
  void restoreStoredTexts();
}

export function useCanvasProject(onWorkflowChanged: () => void): CanvasProject {
  const navigate = useNavigate();
  const [status, setStatus] = useState<SaveStatus>("saved");
  const statusRef = useRef(status);
  statusRef.current = status;
  const loadGuard = useRef(false);
  const writing = useRef<StatusEffect | undefined>(undefined);
  const dragging = useRef(false);
  const opened = useRef(false);

  const projects = useProjectsStore((s) => s.projects);
  const activeProjectId = useProjectsStore((s) => s.activeProjectId);
  const workflowId = useWorkflowStore((s) => s.id);
  const openProject = projects.find((p) => p.id === workflowId);

  // Showing the active project.
  useEffect(() => {
    const first = !opened.current;
    opened.current = true;
    const active = projects.find((p) => p.id === activeProjectId);
    if (!active) {
      navigate("/", { replace: true });
      return;
    }
    if (active.id !== useWorkflowStore.getState().id) {
      loadGuard.current = true;
      loadProject(active);
      setStatus("saved");
    } else if (first) {
      setStatus("dirty");
    }
  }, [projects, activeProjectId, workflowId, navigate]);

  // A new workflow: the guard ends on the next turn, and no undo entry of the old one survives.
  const onChangedRef = useRef(onWorkflowChanged);
  onChangedRef.current = onWorkflowChanged;
  useEffect(() => {
    onChangedRef.current();
    const end = setTimeout(() => (loadGuard.current = false));
    return () => clearTimeout(end);
  }, [workflowId]);

  // The one way an edit reaches the status: every change of the open graph or view, judged by
  // the edit that made it; writers outside the canvas's edits (node views, runs) count as
  // OTHER_WRITER.
  useEffect(
    () =>
      useWorkflowStore.subscribe((next, prev) => {
        if (next.nodes === prev.nodes && next.edges === prev.edges && next.viewport === prev.viewport) return;
        const effect = writing.current ?? OTHER_WRITER.status;
        if (effect === "dirty") setStatus("dirty");
        else if (effect === "dirtyIfSaved" && !loadGuard.current) setStatus((s) => (s === "saved" || s === "failed" ? "dirty" : s));
      }),
    [],
  );

  const writeAs = useCallback((effect: StatusEffect, write: () => void) => {
    const outer = writing.current;
    writing.current = effect;
    try {
      write();
    } finally {
      writing.current = outer;
    }
  }, []);

  const saveNow = useCallback(() => {
    const outcome = isProjectListed(useWorkflowStore.getState().id) ? writeOpenWorkflow() : { ok: true };
    setStatus(outcome.ok ? "saved" : "failed");
  }, []);

  // Any write of the projects can fail (a run's end writes too): the badge and one toast per
  // new cause say so; a later good write of the open workflow clears it.
  const saveFailure = useProjectSaveState((s) => s.failure);
  useEffect(() => {
    if (saveFailure === null) {
      setStatus((s) => (s === "failed" ? "saved" : s));
      return;
    }
    // A pending edit keeps its "Unsaved": its own write comes and says how it went.
    setStatus((s) => (s === "saved" ? "failed" : s));
    toast.error("Workflow could not be saved", { description: `${saveFailure} The last saved version is kept.` });
  }, [saveFailure]);

  // The debounced save: every change of the open graph restarts the timer. Subscribed to the
  // store rather than rendered from it, so a drag step does not redraw the page.
  useEffect(() => {
    if (status !== "dirty" || !openProject) return;
    const fire = () => {
      if (!dragging.current) setStatus("saving");
    };
    let timer = setTimeout(fire, SAVE_DELAY_MS);
    const unsubscribe = useWorkflowStore.subscribe((next, prev) => {
      if (next.nodes === prev.nodes && next.edges === prev.edges && next.viewport === prev.viewport && next.name === prev.name) return;
      clearTimeout(timer);
      timer = setTimeout(fire, SAVE_DELAY_MS);
    });
    return () => {
      clearTimeout(timer);
      unsubscribe();
    };
  }, [status, openProject, workflowId]);
  // "Saving…" is drawn for a frame before the synchronous write; an edit in between makes the
  // status dirty again and the write waits for the next timer.
  useEffect(() => {
    if (status !== "saving") return;
    return afterPaint(saveNow);
  }, [status, saveNow]);

  // Pending edits are written when the page is hidden, closed or left.
  useEffect(() => {
    const flush = () => {
      if (statusRef.current !== "saved") saveNow();
    };
    const onVisibility = () => {
      if (document.visibilityState === "hidden") flush();
    };
    window.addEventListener("pagehide", flush);
    window.addEventListener("beforeunload", flush);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("pagehide", flush);
      window.removeEventListener("beforeunload", flush);
      document.removeEventListener("visibilitychange", onVisibility);
      flush();
    };
  }, [saveNow]);

  const switchProject = useCallback((id: string) => {
    const workflow = useWorkflowStore.getState();
    if (id === workflow.id) return;
    writeOpenWorkflow();
    const chosen = useProjectsStore.getState().projects.find((p) => p.id === id);
    if (!chosen) return;
    loadGuard.current = true;
    loadProject(chosen);
    useProjectsStore.getState().setActiveProjectId(id);
    setStatus("saved");
  }, []);

  const newProject = useCallback(() => {
    writeOpenWorkflow();
    const id = useProjectsStore.getState().createProject(UNTITLED_WORKFLOW);
    loadGuard.current = true;
    useWorkflowStore.getState().loadWorkflow(id, UNTITLED_WORKFLOW, [], [], { ...DEFAULT_VIEWPORT });
    useProjectsStore.getState().setActiveProjectId(id);
    setStatus("saved");
  }, []);

  const setDragging = useCallback((value: boolean) => {
    dragging.current = value;
  }, []);

  return { status, saveFailure, writeAs, setDragging, switchProject, newProject };
}
