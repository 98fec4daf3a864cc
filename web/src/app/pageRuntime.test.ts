import { describe, expect, it, vi } from "vitest";
import { onGenerationSaved } from "../features/gallery";
import { useFakeFal } from "../test/fakeFal";
import { serveSqlite } from "../test/sqliteIpc";
import { useToastStore } from "../ui/toast";
import { createPageRuntime } from "./pageRuntime";

const ctx = useFakeFal();

describe("the page's generation runtime", () => {
  it("records the row in generations, shows the toast and tells the gallery through the page's own wiring", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const sql = serveSqlite(ctx.ipc);
    const heard = vi.fn();
    const stopListening = onGenerationSaved(heard);
    ctx.ipc.handle("save_generation_result", () => ({ generation_id: "g-7", file_path: "/docs/Outputs/v.mp4", file_name: "v.mp4" }));

    await createPageRuntime().autoSaveOutput("n7", "https://x/v.mp4", "video", { workflowSnapshot: '{"nodes":[]}' });

    expect(sql.db.prepare("SELECT id, file_path, prompt, model_id, workflow_json, media_type FROM generations").all()).toEqual([
      { id: "g-7", file_path: "/docs/Outputs/v.mp4", prompt: "", model_id: "", workflow_json: '{"nodes":[]}', media_type: "video" },
    ]);
    expect(useToastStore.getState().toasts).toEqual([expect.objectContaining({ kind: "success", title: "Video Saved", duration: 2000 })]);
    expect(heard).toHaveBeenCalledTimes(1);
    stopListening();
  });
});
