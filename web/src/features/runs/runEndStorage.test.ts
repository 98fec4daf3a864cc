// A run's result reaches local storage when the run ends, without waiting for the canvas's
// debounced save; a long text result is stored as its saved file.
import { beforeEach, describe, expect, it, vi } from "vitest";
import { initialNodeData, type NodeData, type Project, type WorkflowNode } from "../../core/graph";
import { PROJECTS_STORAGE_KEY, STORED_PREVIEW_CHARS, STORED_TEXT_LIMIT, useProjectsStore, useWorkflowStore } from "../projects";
import { useSettingsStore } from "../settings";
import { createNodeRunner, type NodeRunnerDeps } from "./nodeRunner";
import { runnerPageState } from "./runnerPageState";

const node = (id: string, kind: WorkflowNode["type"]): WorkflowNode => ({
  id,
  type: kind,
  position: { x: 0, y: 0 },
  data: { ...initialNodeData(kind), inputs: { prompt: "p" } } as NodeData,
});

const storedNode = (id: string) => {
  const projects = JSON.parse(localStorage.getItem(PROJECTS_STORAGE_KEY) ?? "null")?.state.projects as Project[] | undefined;
  return projects?.[0]?.nodes.find((n) => n.id === id)?.data as Record<string, unknown> | undefined;
};

type Runtime = Pick<NodeRunnerDeps, "runModelEndpoint" | "uploadLocalMedia" | "autoSaveOutput">;

function runtime(data: unknown, filePath: string): Runtime {
  return {
    runModelEndpoint: async () => ({ data, requestId: "r" }),
    uploadLocalMedia: async (value) => value,
    autoSaveOutput: async () => ({ generationId: "g", filePath }),
  };
}

const startNodeRun = (services: Runtime, nodeId: string) => createNodeRunner({ ...runnerPageState, ...services }).startNodeRun(nodeId);

beforeEach(() => {
  vi.useFakeTimers();
  const nodes = [node("img", "ImageNode"), node("txt", "TextNode")];
  useProjectsStore.setState({
    projects: [{ id: "wf", name: "W", createdAt: 1, lastModified: 1, nodes, edges: [], viewport: { x: 0, y: 0, zoom: 1 } }],
    activeProjectId: "wf",
  });
  localStorage.clear();
  useWorkflowStore.getState().loadWorkflow("wf", "W", nodes, []);
  useSettingsStore.setState({ falApiKey: "key" });
});

describe("a run's end", () => {
  it("stores the saved result at once, a long text as its file with a preview", async () => {
    await startNodeRun(runtime({ image: { url: "https://cdn.test/a.png" } }, "/docs/Outputs/a.png"), "img");
    await vi.advanceTimersByTimeAsync(0);
    expect(storedNode("img")).toMatchObject({ runState: "success", lastOutputUrl: "/docs/Outputs/a.png", lastSavedPath: "/docs/Outputs/a.png" });

    const long = "word ".repeat(STORED_TEXT_LIMIT);
    await startNodeRun(runtime({ output: long }, "/docs/Outputs/t.txt"), "txt");
    await vi.advanceTimersByTimeAsync(0);
    expect(storedNode("txt")).toMatchObject({ lastSavedPath: "/docs/Outputs/t.txt", textFile: "/docs/Outputs/t.txt" });
    expect(storedNode("txt")?.text).toBe(long.slice(0, STORED_PREVIEW_CHARS));
    // The open workflow keeps the whole text.
    expect(useWorkflowStore.getState().nodes[1]?.data).toMatchObject({ text: long });
  });
});
