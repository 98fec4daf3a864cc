// How node views reach the page's one node runner: app/ builds it at the root and provides it here.
import { createContext, useContext, type ReactNode } from "react";
import type { NodeRunner } from "./nodeRunner";

const NodeRunnerContext = createContext<NodeRunner | null>(null);

export function NodeRunnerProvider({ runner, children }: { runner: NodeRunner; children: ReactNode }) {
  return <NodeRunnerContext.Provider value={runner}>{children}</NodeRunnerContext.Provider>;
}

export function useNodeRunner(): NodeRunner {
  const runner = useContext(NodeRunnerContext);
  if (!runner) throw new Error("useNodeRunner must be used within a NodeRunnerProvider");
  return runner;
}
