// Placeholder until the canvas lands: shows which project is open and leads back.
import { Link } from "react-router";
import { useProjectsStore } from "../projects";
import { UpdatePill } from "../updates";

export function CanvasPage() {
  const project = useProjectsStore((s) => s.projects.find((p) => p.id === s.activeProjectId));
  return (
    <main className="placeholder-page">
      <UpdatePill />
      <h1>{project?.name ?? "Canvas"}</h1>
      <p>The canvas is not available in this build yet.</p>
      <Link to="/" className="btn btn-outline">
        Back to workflows
      </Link>
    </main>
  );
}
