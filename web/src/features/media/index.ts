// Where stored media is shown from: the asset protocol for pictures, the local media server for
// streamed audio and video.
export { toDisplayUrl } from "./displayUrl";
export { useMediaServerUrl, useMediaServerUrlOfPath } from "./mediaServerUrl";
