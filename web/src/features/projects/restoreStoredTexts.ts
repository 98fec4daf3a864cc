// Puts back the whole texts that a stored workflow keeps in their saved files (see storedText).
import { readLocalFile } from "../../platform";
import { rememberFileText, restoredTextPatch } from "./storedText";
import { useWorkflowStore } from "./workflowStore";

export type ReadText = (path: string) => Promise<string>;

const readTextFile: ReadText = async (path) => new TextDecoder().decode(await readLocalFile(path));

/** Reads each stored text of the open workflow; a text that cannot be read stays as its preview. */
export async function restoreStoredTexts(readText: ReadText = readTextFile): Promise<void> {
  const { id: workflowId, nodes } = useWorkflowStore.getState();
  const pending = nodes.flatMap((node) => {
    const path = node.data.kind === "TextNode" ? node.data.textFile : undefined;
    return typeof path === "string" ? [{ nodeId: node.id, path }] : [];
  });
  await Promise.all(
    pending.map(async ({ nodeId, path }) => {
      let whole: string;
      try {
        whole = await readText(path);
      } catch (e) {
        console.warn(`[projects] could not read the text of node ${nodeId} from ${path}:`, e);
        return;
      }
      const store = useWorkflowStore.getState();
      if (store.id !== workflowId) return;
      const patch = restoredTextPatch(store.nodes.find((n) => n.id === nodeId), path, whole);
      if (!patch) {
        console.warn(`[projects] ${path} no longer holds the text of node ${nodeId}; keeping its preview`);
        return;
      }
      rememberFileText(path, whole);
      store.updateNode(nodeId, patch);
    }),
  );
}
