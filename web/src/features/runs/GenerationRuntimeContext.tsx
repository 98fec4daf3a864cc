// How views reach the page's one generation runtime: app/ makes it and provides it here.
import { createContext, useContext, type ReactNode } from "react";
import type { GenerationRuntime } from "./generationRuntime";

const GenerationRuntimeContext = createContext<GenerationRuntime | null>(null);

export function GenerationRuntimeProvider({ runtime, children }: { runtime: GenerationRuntime; children: ReactNode }) {
  return <GenerationRuntimeContext.Provider value={runtime}>{children}</GenerationRuntimeContext.Provider>;
}

export function useGenerationRuntime(): GenerationRuntime {
  const runtime = useContext(GenerationRuntimeContext);
  if (!runtime) throw new Error("useGenerationRuntime must be used within a GenerationRuntimeProvider");
  return runtime;
}
