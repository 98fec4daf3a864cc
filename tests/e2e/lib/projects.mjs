// Projects seeded into the page's local storage as its project store writes them (nodes with
// their kind's initial data, the stored list), and opening the seeded project on the canvas.

import { appOrigin } from "./app.mjs";
import { waitFor } from "./page.mjs";

export const PROJECTS_KEY = "tessaloom-projects";

const TITLES = { ImageNode: "Image", VideoNode: "Video", TextNode: "Text", AudioNode: "Audio", MediaUploadNode: "Media Upload" };
const DEFAULT_MODELS = {
  ImageNode: "fal-ai/nano-banana-pro",
  VideoNode: "fal-ai/kling-video/o3/standard/text-to-video",
  TextNode: "google/gemini-3-pro-preview",
  AudioNode: "fal-ai/minimax/speech-2.8-hd",
};

/** The data of a new node of the kind, as the page makes it, with `over` on top. */
export function nodeData(kind, over = {}) {
  const common = { kind, title: TITLES[kind], runState: "idle", progress: 0, errorMessage: null };
  const generation = { model: { provider: "fal", id: DEFAULT_MODELS[kind] }, inputs: { prompt: "" }, lastSavedPath: null };
  const own = {
    ImageNode: { outputType: "image", ...generation, lastOutputUrl: null },
    VideoNode: { outputType: "video", ...generation, lastOutputUrl: null, fileName: "", mimeType: "", sourcePath: "" },
    TextNode: { outputType: "text", ...generation, text: "" },
    AudioNode: { outputType: "audio", ...generation, lastOutputUrl: null },
    MediaUploadNode: { outputType: "image", fileName: "", mimeType: "", mediaUrl: null, replicateUrl: null },
  }[kind];
  return { ...common, ...own, ...over };
}

/** A stored node: `id` of `kind` at `position`, its data patched by `data`; `extra` adds members such as `selected`. */
export const storedNode = (id, kind, position, data = {}, extra = {}) => ({ id, type: kind, position, data: nodeData(kind, data), ...extra });

/** A stored project; what is not given takes a plain value. */
export const storedProject = ({ id, name = "Project", nodes = [], edges = [], viewport = { x: 0, y: 0, zoom: 1 }, createdAt = 1, lastModified = createdAt }) => ({
  id, name, createdAt, lastModified, nodes, edges, viewport,
});

/** The stored project list (the store's persisted envelope), with one of them open. */
export const storedProjects = (projects, activeProjectId = projects[0]?.id ?? null) => ({ state: { projects, activeProjectId }, version: 1 });

/**
 * Stores `projects` with the first one open and shows it on the canvas once all its nodes are
 * drawn. It seeds from the settings page, since leaving a canvas writes its pending edits over
 * what is stored; `clear` empties local storage first.
 */
export async function openSeeded(page, projects, { clear = false } = {}) {
  const list = Array.isArray(projects) ? projects : [projects];
  await page.session.navigate(`${appOrigin}/settings`);
  await page.execute(
    `if (arguments[2]) localStorage.clear(); localStorage.setItem(arguments[0], arguments[1]);`,
    PROJECTS_KEY,
    JSON.stringify(storedProjects(list)),
    clear,
  );
  await page.session.navigate(`${appOrigin}/canvas`);
  await waitFor(
    () => page.execute(`return !!document.querySelector(".react-flow") && document.querySelectorAll(".react-flow__node").length === arguments[0]`, list[0].nodes.length),
    { what: "the seeded project on the canvas" },
  );
}
