// The benchmark's project: 500 nodes in a grid and 600 edges between neighbours, prompts set and
// text nodes holding typed text.

const KINDS = ["ImageNode", "VideoNode", "TextNode", "AudioNode"];
const MODELS = {
  ImageNode: "fal-ai/nano-banana-pro",
  VideoNode: "fal-ai/kling-video/o3/standard/text-to-video",
  TextNode: "google/gemini-3-pro-preview",
  AudioNode: "fal-ai/minimax/speech-2.8-hd",
};
const COLUMNS = 25;

function data(kind, i) {
  const common = {
    kind, title: kind.replace("Node", ""), runState: "idle", progress: 0, errorMessage: null,
    outputType: kind.replace("Node", "").toLowerCase(), model: { provider: "fal", id: MODELS[kind] },
    inputs: { prompt: `prompt ${i}` }, lastSavedPath: null,
  };
  // Text nodes as sources: typed text shown in the node.
  if (kind === "TextNode") return { ...common, textInputMode: true, text: `Some typed text for node ${i}, long enough to wrap onto a second line.` };
  if (kind === "VideoNode") return { ...common, lastOutputUrl: null, fileName: "", mimeType: "", sourcePath: "" };
  return { ...common, lastOutputUrl: null };
}

export function benchGraph(count = 500, edgeCount = 600) {
  const nodes = [];
  for (let i = 0; i < count; i++) {
    const kind = KINDS[i % KINDS.length];
    nodes.push({ id: `${kind}-${1000 + i}`, type: kind, position: { x: 120 + (i % COLUMNS) * 420, y: 120 + Math.floor(i / COLUMNS) * 560 }, data: data(kind, i) });
  }
  const edges = [];
  const link = (a, b) => edges.push({
    id: `e-${nodes[a].id}-${nodes[b].id}-1`, source: nodes[a].id, target: nodes[b].id,
    targetHandle: "port:prompt", type: "output", data: { portType: "text" },
  });
  for (let i = 0; i + 1 < count && edges.length < edgeCount; i++) if ((i + 1) % COLUMNS) link(i, i + 1);
  for (let i = 0; i + COLUMNS < count && edges.length < edgeCount; i++) link(i, i + COLUMNS);
  return { nodes, edges, viewport: { x: 0, y: 0, zoom: 1 } };
}
