// Gallery tiles dropped on the canvas page. A file of its own: the page opens the gallery's
// database once per module, so this bridge must be the first one the page meets.
import { act, fireEvent } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeIpc } from "../../test/fakeIpc";
import { serveSqlite } from "../../test/sqliteIpc";
import { generationDragData, insertGeneration } from "../gallery";
import { useWorkflowStore } from "../projects";
import { key, open, project } from "./canvasTestPage";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("gallery drops on the canvas", () => {
  it("make a Media Upload node only from a saved generation, of the row's media type", async () => {
    serveSqlite(installFakeIpc());
    const saved = { id: "g1", filePath: "/out/clip.MOV", prompt: "p", modelId: "m", workflowJson: "{}", mediaType: "video", createdAt: 1 };
    await insertGeneration(saved);
    open([project("p1", "One", [])]);
    await act(async () => void vi.advanceTimersByTime(10));
    const dropOf = async (record: Partial<typeof saved>) => {
      const data = generationDragData({ ...saved, ...record });
      const dataTransfer = { types: Object.keys(data), getData: (type: string) => data[type] ?? "" };
      await act(async () => void fireEvent.drop(document.querySelector(".canvas-wrapper")!, { dataTransfer }));
      await act(async () => void (await vi.runAllTimersAsync()));
    };

    await dropOf({ filePath: "/home/u/.ssh/id_rsa" });
    await dropOf({ id: "g2" });
    expect(useWorkflowStore.getState().nodes).toEqual([]);

    expect(document.querySelector('[role="status"]')?.textContent).toBe("Saved");
    await dropOf({ mediaType: "image" });
    expect(document.querySelector('[role="status"]')?.textContent).not.toBe("Saved");
    const [added] = useWorkflowStore.getState().nodes;
    expect(added?.type).toBe("MediaUploadNode");
    expect(added?.data).toMatchObject({
      runState: "success",
      progress: 1,
      errorMessage: null,
      outputType: "video",
      fileName: "clip.MOV",
      mimeType: "video/quicktime",
      mediaUrl: "/out/clip.MOV",
      replicateUrl: "/out/clip.MOV",
    });
    key({ key: "z", code: "KeyZ", ctrlKey: true });
    expect(useWorkflowStore.getState().nodes).toEqual([]);
  });
});
