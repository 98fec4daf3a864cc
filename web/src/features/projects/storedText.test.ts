import { beforeEach, describe, expect, it } from "vitest";
import { initialNodeData, type NodeData, type WorkflowNode } from "../../core/graph";
import { restoreStoredTexts } from "./restoreStoredTexts";
import { forgetFileTexts, rememberFileText, STORED_PREVIEW_CHARS, STORED_TEXT_LIMIT, storedNodes } from "./storedText";
import { useWorkflowStore } from "./workflowStore";

const long = "a".repeat(STORED_TEXT_LIMIT + 1);
const preview = long.slice(0, STORED_PREVIEW_CHARS);
const textNode = (id: string, patch: Partial<NodeData>): WorkflowNode => ({
  id,
  type: "TextNode",
  position: { x: 0, y: 0 },
  data: { ...initialNodeData("TextNode"), ...patch } as NodeData,
});
const dataOf = (id: string) => useWorkflowStore.getState().nodes.find((n) => n.id === id)!.data as Record<string, unknown>;

beforeEach(() => forgetFileTexts());

describe("how a text node's text is stored", () => {
  it.each([
    { name: "a long text that its saved file holds goes as that file", text: long, known: long, stored: { text: preview, textFile: "/o/t.txt" } },
    { name: "a long text edited after its save is stored whole", text: `${long}!`, known: long, stored: { text: `${long}!` } },
    { name: "a long text whose file is not known to hold it is stored whole", text: long, known: undefined, stored: { text: long } },
    { name: "a short text is stored whole", text: "short", known: "short", stored: { text: "short" } },
  ])("$name", ({ text, known, stored }) => {
    if (known !== undefined) rememberFileText("/o/t.txt", known);
    const nodes = [textNode("t", { text, lastSavedPath: "/o/t.txt" })];
    const out = storedNodes(nodes);
    expect(out[0]!.data).toMatchObject(stored);
    if (!("textFile" in stored)) expect(out).toBe(nodes);
  });

  it("keeps a surrogate pair whole at the preview's end", () => {
    const text = `${"a".repeat(STORED_PREVIEW_CHARS - 1)}😀${"b".repeat(STORED_TEXT_LIMIT)}`;
    rememberFileText("/o/t.txt", text);
    expect(storedNodes([textNode("t", { text, lastSavedPath: "/o/t.txt" })])[0]!.data).toMatchObject({ text: "a".repeat(STORED_PREVIEW_CHARS - 1) });
  });
});

describe("opening a workflow with stored texts", () => {
  const open = () =>
    useWorkflowStore.getState().loadWorkflow("wf", "W", [
      textNode("t", { text: preview, textFile: "/o/t.txt", lastSavedPath: "/o/t.txt" }),
      textNode("plain", { text: "as stored" }),
    ], []);

  it("reads each whole text back from its file, and stores it as that file again", async () => {
    open();
    const read: string[] = [];
    await restoreStoredTexts(async (path) => (read.push(path), long));
    expect(read).toEqual(["/o/t.txt"]);
    expect(dataOf("t")).toMatchObject({ text: long, textFile: undefined });
    expect(storedNodes(useWorkflowStore.getState().nodes)[0]!.data).toMatchObject({ text: preview, textFile: "/o/t.txt" });
  });

  it.each([
    { name: "the file cannot be read", readText: async () => Promise.reject("Failed to read file (os error 2)") },
    { name: "the file no longer holds the text", readText: async () => "something else" },
  ])("keeps the preview when $name", async ({ readText }) => {
    open();
    await restoreStoredTexts(readText);
    expect(dataOf("t")).toMatchObject({ text: preview, textFile: "/o/t.txt" });
    // Still stored as the file, not as a short text that would lose the rest.
    expect(storedNodes(useWorkflowStore.getState().nodes)[0]!.data).toMatchObject({ textFile: "/o/t.txt" });
  });

  it("changes nothing once another workflow was opened", async () => {
    open();
    let answer!: (text: string) => void;
    const done = restoreStoredTexts(() => new Promise((resolve) => (answer = resolve)));
    useWorkflowStore.getState().loadWorkflow("other", "O", [textNode("t", { text: preview, textFile: "/o/t.txt" })], []);
    answer(long);
    await done;
    expect(dataOf("t").text).toBe(preview);
  });
});
