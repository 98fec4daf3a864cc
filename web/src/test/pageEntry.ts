// Bundled by the end-to-end tests and run inside the real window, so the runtime's own
// code meets the real bridge, back end and SQL plug-in, from the page's own origin.
export { autoSaveOutput, extractMediaUrl, runModelEndpoint, setRuntimeHooks, uploadLocalMedia } from "../features/runs";
export { searchFalModels } from "../features/models";
