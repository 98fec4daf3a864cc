// The page's one toast area, bottom right.
import { useEffect } from "react";
import { CircleAlert, CircleCheck, X } from "lucide-react";
import { DEFAULT_TOAST_DURATION_MS, useToastStore, type Toast } from "./toast";
import "./Toaster.css";

function ToastItem({ toast }: { toast: Toast }) {
  const dismiss = useToastStore((s) => s.dismiss);
  useEffect(() => {
    const timer = setTimeout(() => dismiss(toast.id), toast.duration ?? DEFAULT_TOAST_DURATION_MS);
    return () => clearTimeout(timer);
  }, [toast.id, toast.duration, dismiss]);

  const Icon = toast.kind === "success" ? CircleCheck : CircleAlert;
  return (
    <li className={`toast toast-${toast.kind}`} role={toast.kind === "error" ? "alert" : "status"}>
      <Icon size={16} className="toast-icon" aria-hidden="true" />
      <div className="toast-text">
        <div className="toast-title">{toast.title}</div>
        {toast.description && <div className="toast-description">{toast.description}</div>}
      </div>
      {toast.action && (
        <button
          type="button"
          className="btn btn-outline toast-action"
          onClick={() => {
            toast.action!.onClick();
            dismiss(toast.id);
          }}
        >
          {toast.action.label}
        </button>
      )}
      <button type="button" className="icon-btn toast-close" aria-label="Dismiss" onClick={() => dismiss(toast.id)}>
        <X size={14} />
      </button>
    </li>
  );
}

export function Toaster() {
  const toasts = useToastStore((s) => s.toasts);
  return (
    <section aria-label="Notifications" className="toaster">
      <ol>
        {toasts.map((t) => (
          <ToastItem key={t.id} toast={t} />
        ))}
      </ol>
    </section>
  );
}
