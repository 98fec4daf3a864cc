// The node palette's entries and its search: a node entry matches on label, description or its
// exact shortcut letter; the toolbox entry on label or description only.
import type { NodeKind } from "../../core/graph";

export type ColourFamily = "violet" | "emerald" | "blue" | "sky" | "amber" | "cyan";

export interface PaletteNodeEntry {
  type: NodeKind;
  label: string;
  description: string;
  shortcut: string;
  section: "generate" | "input";
  colour: ColourFamily;
}

export interface PaletteToolEntry {
  id: "import-fal";
  label: string;
  description: string;
  colour: ColourFamily;
}

export const PaletteNodeEntries: readonly PaletteNodeEntry[] = [
  { type: "ImageNode", label: "Image", description: "Generate images with AI", shortcut: "I", section: "generate", colour: "violet" },
  { type: "VideoNode", label: "Video", description: "Generate videos with AI", shortcut: "V", section: "generate", colour: "emerald" },
  { type: "TextNode", label: "Text", description: "Generate text with LLMs", shortcut: "T", section: "generate", colour: "blue" },
  { type: "AudioNode", label: "Audio", description: "Generate audio & speech", shortcut: "A", section: "generate", colour: "sky" },
  { type: "MediaUploadNode", label: "Media Upload", description: "Upload images, video, or audio", shortcut: "U", section: "input", colour: "amber" },
];

export const PaletteToolEntries: readonly PaletteToolEntry[] = [
  { id: "import-fal", label: "Import Model from Fal", description: "Browse & import any Fal.ai model", colour: "cyan" },
];

export interface PaletteMatches {
  generate: PaletteNodeEntry[];
  input: PaletteNodeEntry[];
  toolbox: PaletteToolEntry[];
}

export function filterPalette(search: string): PaletteMatches {
  const q = search.trim().toLowerCase();
  const text = (e: { label: string; description: string }) =>
    e.label.toLowerCase().includes(q) || e.description.toLowerCase().includes(q);
  const nodes = PaletteNodeEntries.filter((e) => !q || text(e) || e.shortcut.toLowerCase() === q);
  return {
    generate: nodes.filter((e) => e.section === "generate"),
    input: nodes.filter((e) => e.section === "input"),
    toolbox: PaletteToolEntries.filter((e) => !q || text(e)),
  };
}
