// The page's one toast area, bottom right. A toast goes after its duration; the time stops
// while the pointer is over the area, while focus is in it and while the window is in the
// background. F8 moves focus to the area; a swipe to the right dismisses a toast.
import * as ToastPrimitive from "@radix-ui/react-toast";
import { CircleAlert, CircleCheck, X } from "lucide-react";
import { DEFAULT_TOAST_DURATION_MS, useToastStore, type Toast } from "./toast";
import "./Toaster.css";

function ToastItem({ toast }: { toast: Toast }) {
  const dismiss = useToastStore((s) => s.dismiss);
  const Icon = toast.kind === "success" ? CircleCheck : CircleAlert;
  return (
    <ToastPrimitive.Root
      open
      onOpenChange={(open) => !open && dismiss(toast.id)}
      duration={toast.duration ?? DEFAULT_TOAST_DURATION_MS}
      // Errors interrupt a screen reader; successes wait their turn.
      type={toast.kind === "error" ? "foreground" : "background"}
      className={`toast toast-${toast.kind}`}
    >
      <Icon size={16} className="toast-icon" aria-hidden="true" />
      <div className="toast-text">
        <ToastPrimitive.Title className="toast-title">{toast.title}</ToastPrimitive.Title>
        {toast.description && (
          <ToastPrimitive.Description className="toast-description">{toast.description}</ToastPrimitive.Description>
        )}
      </div>
      {toast.action && (
        <ToastPrimitive.Action altText={toast.action.label} className="btn btn-outline toast-action" onClick={toast.action.onClick}>
          {toast.action.label}
        </ToastPrimitive.Action>
      )}
      <ToastPrimitive.Close className="icon-btn toast-close" aria-label="Dismiss">
        <X size={14} />
      </ToastPrimitive.Close>
    </ToastPrimitive.Root>
  );
}

export function Toaster() {
  const toasts = useToastStore((s) => s.toasts);
  return (
    <ToastPrimitive.Provider swipeDirection="right" label="Notification">
      {toasts.map((t) => (
        <ToastItem key={t.id} toast={t} />
      ))}
      <ToastPrimitive.Viewport className="toaster" label="Notifications ({hotkey})" />
    </ToastPrimitive.Provider>
  );
}
