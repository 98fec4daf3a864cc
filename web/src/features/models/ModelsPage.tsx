// The models page: a placeholder page of the product, reached only by its path.
import { useNavigate } from "react-router";
import { ArrowLeft, Sparkles } from "lucide-react";
import "./ModelsPage.css";

export function ModelsPage() {
  const navigate = useNavigate();
  return (
    <div className="models-page">
      <header className="models-header">
        <div className="models-badge" aria-hidden="true">
          <Sparkles size={18} />
        </div>
        <div>
          <h1>Models</h1>
          <p>Manage curated and custom models.</p>
        </div>
        <button type="button" className="btn btn-outline models-back" onClick={() => navigate("/canvas")}>
          <ArrowLeft size={16} />
          Back to Canvas
        </button>
      </header>
      <main className="models-main">
        <div className="models-box">Model library coming soon.</div>
      </main>
    </div>
  );
}
