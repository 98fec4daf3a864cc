// The workflow document and its pure rules.
export * from "./types";
export * from "./graph";
export * from "./nodeData";
export * from "./workflowEdits";
export * from "./edits";
export * from "./storedGraph";
export * from "./handlesInUse";
export * from "./graphIndex";
export * from "./connectionPlanning";
export * from "./graphPlans";
