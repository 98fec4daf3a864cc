// What a page shows in place of a view that failed to render. It offers a way back and a reload;
// nothing here deletes or rewrites stored data, so the user loses no project by taking either.
import { isRouteErrorResponse, useNavigate, useRouteError } from "react-router";
import "./RouteError.css";

function describe(error: unknown): string {
  if (isRouteErrorResponse(error)) return `${error.status} ${error.statusText}`.trim();
  if (error instanceof Error) return error.message;
  return String(error);
}

export function RouteError() {
  const error = useRouteError();
  const navigate = useNavigate();
  return (
    <main className="route-error" role="alert">
      <h1>Something went wrong</h1>
      <p>This page could not be shown. Your projects and settings are unchanged.</p>
      <pre className="route-error-detail">{describe(error)}</pre>
      <div className="route-error-actions">
        <button type="button" className="btn btn-primary" onClick={() => void navigate("/")}>
          Go to Dashboard
        </button>
        <button type="button" className="btn btn-outline" onClick={() => window.location.reload()}>
          Reload
        </button>
      </div>
    </main>
  );
}
