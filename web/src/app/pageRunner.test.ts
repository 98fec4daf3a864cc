import { afterEach, describe, expect, it, vi } from "vitest";
import { initialNodeData, type NodeData } from "../core/graph";
import { onGenerationSaved } from "../features/gallery";
import { useWorkflowStore } from "../features/projects";
import { useSettingsStore } from "../features/settings";
import { useFakeFal } from "../test/fakeFal";
import { serveSqlite } from "../test/sqliteIpc";
import { useToastStore } from "../ui/toast";
import { createPageRunner } from "./pageRunner";

const ctx = useFakeFal();
afterEach(() => useSettingsStore.setState({ falApiKey: null }));

describe("the page's node runner", () => {
  it("runs a node with the user's key and records its result in generations, with the toast and the gallery's notice", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const sql = serveSqlite(ctx.ipc);
    const heard = vi.fn();
    const stopListening = onGenerationSaved(heard);
    ctx.ipc.handle("save_generation_result", () => ({ generation_id: "g-7", file_path: "/docs/Outputs/i.png", file_name: "i.png" }));
    useSettingsStore.setState({ falApiKey: "page-key" });
    const data = { ...initialNodeData("ImageNode"), inputs: { prompt: "a fox" } } as NodeData;
    useWorkflowStore.getState().loadWorkflow("wf", "Test", [{ id: "n7", type: "ImageNode", position: { x: 0, y: 0 }, data }], []);

    await createPageRunner().startNodeRun("n7");
    await vi.waitFor(() => expect(heard).toHaveBeenCalledTimes(1));

    expect(ctx.fake.requests.find((r) => r.method === "POST")?.headers.authorization).toBe("Key page-key");
    expect(sql.db.prepare("SELECT id, file_path, prompt, model_id, media_type FROM generations").all()).toEqual([
      { id: "g-7", file_path: "/docs/Outputs/i.png", prompt: "a fox", model_id: "fal-ai/nano-banana-pro", media_type: "image" },
    ]);
    expect(useToastStore.getState().toasts).toEqual([expect.objectContaining({ kind: "success", title: "Image Saved", duration: 2000 })]);
    await vi.waitFor(() => expect(useWorkflowStore.getState().nodes[0]?.data).toMatchObject({ runState: "success", lastSavedPath: "/docs/Outputs/i.png" }));
    stopListening();
  });
});
