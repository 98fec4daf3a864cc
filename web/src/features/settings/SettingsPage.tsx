// Placeholder until the settings page lands.
import { Link } from "react-router";

export function SettingsPage() {
  return (
    <main className="placeholder-page">
      <h1>Settings</h1>
      <p>Settings are not available in this build yet.</p>
      <Link to="/" className="btn btn-outline">
        Back
      </Link>
    </main>
  );
}
