// Node building blocks, the node frame and one folder per node kind.
export { NodeTypeTable } from "./NodeTypeTable";
export { UnsupportedNode } from "./UnsupportedNode";
export { NodeColors, withAlpha } from "./colors";
