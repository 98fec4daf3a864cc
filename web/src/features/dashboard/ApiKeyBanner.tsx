import { useNavigate } from "react-router";
import { KeyRound } from "lucide-react";

export function ApiKeyBanner() {
  const navigate = useNavigate();
  return (
    <div className="api-key-banner" role="status">
      <KeyRound size={16} aria-hidden="true" />
      <span>Add your Fal.ai API key to start generating</span>
      <button type="button" className="btn api-key-banner-button" onClick={() => navigate("/settings")}>
        Add Key
      </button>
    </div>
  );
}
