// Raising toasts from anywhere: `toast.success(title, options)` or `toast.error(...)`.
// The one toast area (Toaster) in the root layout shows them.
import { create } from "zustand";

export interface ToastAction {
  label: string;
  onClick(): void;
}

export interface ToastOptions {
  description?: string;
  action?: ToastAction;
  /** Milliseconds before the toast goes away on its own. */
  duration?: number;
}

export interface Toast extends ToastOptions {
  id: number;
  kind: "success" | "error";
  title: string;
}

export const DEFAULT_TOAST_DURATION_MS = 4000;

interface ToastState {
  toasts: Toast[];
  dismiss(id: number): void;
}

export const useToastStore = create<ToastState>()((set) => ({
  toasts: [],
  dismiss: (id) => set((s) => ({ toasts: s.toasts.filter((t) => t.id !== id) })),
}));

let nextId = 1;

function show(kind: Toast["kind"], title: string, options: ToastOptions = {}): number {
  const id = nextId++;
  useToastStore.setState((s) => ({ toasts: [...s.toasts, { id, kind, title, ...options }] }));
  return id;
}

export const toast = {
  success: (title: string, options?: ToastOptions) => show("success", title, options),
  error: (title: string, options?: ToastOptions) => show("error", title, options),
  dismiss: (id: number) => useToastStore.getState().dismiss(id),
};
