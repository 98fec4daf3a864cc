// A large text result is stored with its workflow as the file it was saved to, with the text's
// beginning as a preview, so one long answer cannot push the projects value past the local
// storage quota. The whole text is read back from that file when the workflow is opened.
import type { NodeDataPatch, WorkflowNode } from "../../core/graph";

/** Texts longer than this are stored as their saved file (when it holds exactly this text). */
export const STORED_TEXT_LIMIT = 64_000;
export const STORED_PREVIEW_CHARS = 4_000;

// Texts known to be the whole content of a saved file: the run that saved them, or a read-back.
// Only the latest few are kept; a text missing here is simply stored whole.
const KNOWN_FILES = 32;
const fileTexts = new Map<string, string>();

export function rememberFileText(path: string, text: string): void {
  fileTexts.delete(path);
  fileTexts.set(path, text);
  if (fileTexts.size > KNOWN_FILES) fileTexts.delete(fileTexts.keys().next().value!);
}

export function forgetFileTexts(): void {
  fileTexts.clear();
}

export function textPreview(text: string, limit = STORED_PREVIEW_CHARS): string {
  if (text.length <= limit) return text;
  // Never split a surrogate pair.
  const code = text.charCodeAt(limit - 1);
  return text.slice(0, code >= 0xd800 && code <= 0xdbff ? limit - 1 : limit);
}

function storedTextNode(node: WorkflowNode): WorkflowNode {
  const data = node.data;
  if (data.kind !== "TextNode" || typeof data.text !== "string" || data.text.length <= STORED_TEXT_LIMIT) return node;
  const path = data.lastSavedPath;
  if (typeof path !== "string" || !path || typeof data.textFile === "string") return node;
  if (fileTexts.get(path) !== data.text) return node;
  return { ...node, data: { ...data, text: textPreview(data.text), textFile: path } };
}

/** The nodes as they are stored: the same list when nothing is moved out. */
export function storedNodes(nodes: WorkflowNode[]): WorkflowNode[] {
  let changed = false;
  const stored = nodes.map((node) => {
    const next = storedTextNode(node);
    if (next !== node) changed = true;
    return next;
  });
  return changed ? stored : nodes;
}

/**
 * The patch that puts a node's whole text back, when `whole` (read from `textFile`) still
 * continues the preview the node holds; none when the node changed meanwhile or the file no
 * longer holds that text.
 */
export function restoredTextPatch(node: WorkflowNode | undefined, path: string, whole: string): NodeDataPatch | undefined {
  const data = node?.data;
  if (!data || data.kind !== "TextNode" || data.textFile !== path) return undefined;
  if (typeof data.text !== "string" || !whole.startsWith(data.text)) return undefined;
  return { text: whole, textFile: undefined };
}
