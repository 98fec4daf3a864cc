// Node building blocks, the node frame and one folder per node kind.
export { useMediaServerUrl, useMediaServerUrlOfPath } from "./mediaServerUrl";
export { NodeColors, withAlpha } from "./colors";
