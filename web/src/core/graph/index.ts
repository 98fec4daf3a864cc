// The workflow document and its pure rules.
export * from "./types";
export * from "./graph";
export * from "./nodeData";
export * from "./workflowEdits";
export * from "./edits";
export * from "./graphIndex";
