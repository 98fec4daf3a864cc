import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dynamicConfigHandle, type ModelConfig } from "../../core/models";
import { installFakeIpc } from "../../test/fakeIpc";
import { useSettingsStore } from "../settings";
import { ModelBrowser, type ModelBrowserProps } from "./ModelBrowser";

type Reply = { models: { endpoint_id: string; metadata?: Record<string, unknown> }[]; next_cursor?: string | null; has_more?: boolean };
interface Sent {
  url: URL;
  answer(reply: Reply, status?: number): void;
}

let sent: Sent[];
/** Answers every search at once with one entry named after its category, unless held. */
let autoAnswer: boolean;

beforeEach(() => {
  sent = [];
  autoAnswer = true;
  installFakeIpc({ falOrigin: "http://127.0.0.1:9" });
  vi.stubGlobal("fetch", (input: RequestInfo | URL) => {
    const url = new URL(input instanceof Request ? input.url : String(input));
    return new Promise<Response>((resolve) => {
      const answer = (reply: Reply, status = 200) => resolve(Response.json(reply, { status }));
      sent.push({ url, answer });
      if (autoAnswer) answer({ models: [{ endpoint_id: `${url.searchParams.get("category")}/model` }], next_cursor: null, has_more: false });
    });
  });
  useSettingsStore.setState({ falApiKey: "fal-key" });
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

const queries = () => sent.map((s) => Object.fromEntries(s.url.searchParams));
const flush = () => act(async () => vi.advanceTimersByTimeAsync(0));

async function open(props: Partial<ModelBrowserProps> = {}) {
  const onSelect = vi.fn();
  const onOpenChange = vi.fn();
  render(<ModelBrowser open onOpenChange={onOpenChange} onSelect={onSelect} {...props} />);
  // The dialog is drawn by then, answered or not (its spinner after 100 ms and a frame).
  await act(async () => vi.advanceTimersByTimeAsync(120));
  return { onSelect, onOpenChange };
}

const type = (text: string) => fireEvent.change(screen.getByRole("searchbox"), { target: { value: text } });
const cards = () => screen.queryAllByRole("button").filter((b) => b.classList.contains("model-card")).map((b) => b.querySelector(".model-card-title")!.textContent);

describe("the model browser", () => {
  it("asks every category of the kind at once, and a typed query 400 ms after the last key", async () => {
    render(<ModelBrowser open onOpenChange={vi.fn()} onSelect={vi.fn()} kind="image" />);
    // Opening waits for no timer.
    await act(async () => {});
    expect(sent).toHaveLength(2);
    await flush();
    expect(queries()).toEqual([
      { category: "text-to-image", limit: "12" },
      { category: "image-to-image", limit: "12" },
    ]);
    expect(screen.getByRole("searchbox").getAttribute("placeholder")).toBe("Search image models…");
    expect(cards()).toEqual(["text-to-image/model", "image-to-image/model"]);

    sent = [];
    type("fo");
    await act(async () => vi.advanceTimersByTimeAsync(300));
    type("fox ");
    await act(async () => vi.advanceTimersByTimeAsync(399));
    expect(sent).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(queries()).toEqual([
      { q: "fox", category: "text-to-image", limit: "12" },
      { q: "fox", category: "image-to-image", limit: "12" },
    ]);
  });

  it("asks at the press; the dialog appears with an answer of the first 100 ms, else then with its spinner", async () => {
    autoAnswer = false;
    // Told as it is first drawn (the canvas closes its palette in that frame).
    const onShown = vi.fn();
    const { unmount } = render(<ModelBrowser open onOpenChange={vi.fn()} onSelect={vi.fn()} kind="image" onShown={onShown} />);
    await act(async () => {});
    expect(sent).toHaveLength(2);
    // Several frames pass without a spinner drawn: an answer a frame late costs no second paint.
    await act(async () => vi.advanceTimersByTimeAsync(80));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(onShown).not.toHaveBeenCalled();
    sent.forEach((s) => s.answer({ models: [{ endpoint_id: `${s.url.searchParams.get("category")}/model` }] }));
    await act(async () => {});
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(onShown).toHaveBeenCalledOnce();
    expect(cards()).toEqual(["text-to-image/model", "image-to-image/model"]);
    unmount();

    sent = [];
    render(<ModelBrowser open onOpenChange={vi.fn()} onSelect={vi.fn()} kind="image" />);
    await act(async () => {});
    await act(async () => vi.advanceTimersByTimeAsync(100));
    expect(screen.queryByRole("dialog")).toBeNull();
    await act(async () => vi.advanceTimersByTimeAsync(16));
    expect(screen.getByRole("status").textContent).toBe("Loading models…");
  });

  it("asks five text categories with 5 each; a chip narrows to one with 24, a second click widens again", async () => {
    await open({ kind: "text" });
    expect(queries().map((q) => [q.category, q.limit])).toEqual(
      ["text-to-text", "llm", "audio-to-text", "speech-to-text", "video-to-text"].map((c) => [c, "5"]),
    );
    sent = [];
    fireEvent.click(screen.getByRole("button", { name: "Llm" }));
    await flush();
    expect(queries()).toEqual([{ category: "llm", limit: "24" }]);
    sent = [];
    fireEvent.click(screen.getByRole("button", { name: "Llm" }));
    await flush();
    expect(sent).toHaveLength(5);
  });

  it("without a kind asks no category and offers the four fixed chips", async () => {
    await open();
    expect(queries()).toEqual([{ limit: "24" }]);
    expect(screen.getAllByRole("button", { pressed: false }).map((b) => b.textContent)).toEqual(["Image", "Video", "Text", "Audio"]);
  });

  it("without a key says so and sends nothing", async () => {
    useSettingsStore.setState({ falApiKey: null });
    await open({ kind: "image" });
    expect(screen.getByText("Set your Fal.ai API key in Settings to browse models.")).toBeTruthy();
    expect(sent).toEqual([]);
  });

  it("never shows an older query's answer over a newer one", async () => {
    autoAnswer = false;
    await open({ kind: "audio" });
    const first = sent.splice(0);
    type("new");
    await act(async () => vi.advanceTimersByTimeAsync(400));
    const second = sent.splice(0);
    second.forEach((s) => s.answer({ models: [{ endpoint_id: "new/model" }] }));
    await flush();
    first.forEach((s) => s.answer({ models: [{ endpoint_id: "old/model" }] }));
    await flush();
    expect(cards()).toEqual(["new/model"]);
  });

  it("shows a failed search's message in place of the list", async () => {
    autoAnswer = false;
    await open({ kind: "video" });
    sent[0]!.answer({ models: [] }, 500);
    sent[1]!.answer({ models: [{ endpoint_id: "x" }] });
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("Fal model search failed (500)");
    expect(cards()).toEqual([]);
  });

  it("loads more with each category's own cursor and lists nothing twice", async () => {
    autoAnswer = false;
    await open({ kind: "video" });
    sent[0]!.answer({ models: [{ endpoint_id: "a" }, { endpoint_id: "both" }], next_cursor: "cursor-t2v", has_more: true });
    sent[1]!.answer({ models: [{ endpoint_id: "both" }, { endpoint_id: "b" }], next_cursor: "cursor-i2v" });
    await flush();
    expect(cards()).toEqual(["a", "both", "b"]);
    sent = [];
    fireEvent.click(screen.getByRole("button", { name: "Load more" }));
    await flush();
    expect(queries()).toEqual([
      { category: "text-to-video", cursor: "cursor-t2v", limit: "12" },
      { category: "image-to-video", cursor: "cursor-i2v", limit: "12" },
    ]);
    sent[0]!.answer({ models: [{ endpoint_id: "b" }, { endpoint_id: "c" }], has_more: false });
    sent[1]!.answer({ models: [{ endpoint_id: "c" }, { endpoint_id: "d" }], next_cursor: null });
    await flush();
    expect(cards()).toEqual(["a", "both", "b", "c", "d"]);
    expect(screen.queryByRole("button", { name: "Load more" })).toBeNull();
  });

  it("chooses a model whose config is known without any request, and imports an unknown one first", async () => {
    const known = { id: "fal-ai/known", model: { provider: "fal", id: "fal-ai/known" }, parameters: [] } as unknown as ModelConfig;
    dynamicConfigHandle.set("fal:fal-ai/known", known);
    autoAnswer = false;
    const { onSelect, onOpenChange } = await open({ kind: "image" });
    sent[0]!.answer({ models: [{ endpoint_id: "fal-ai/known" }, { endpoint_id: "fal-ai/unknown" }] });
    sent[1]!.answer({ models: [] });
    await flush();
    sent = [];
    fireEvent.click(screen.getByRole("button", { name: /fal-ai\/known/ }));
    await flush();
    expect(sent).toEqual([]);
    expect(onSelect).toHaveBeenCalledWith({ provider: "fal", id: "fal-ai/known" });
    expect(onOpenChange).toHaveBeenCalledWith(false);

    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    fireEvent.click(screen.getByRole("button", { name: /fal-ai\/unknown/ }));
    await flush();
    expect(screen.getByText("Loading schema…")).toBeTruthy();
    expect(queries()).toEqual([{ limit: "1", endpoint_id: "fal-ai/unknown", expand: "openapi-3.0" }]);
    sent[0]!.answer({ models: [] });
    await flush();
    // The import failed: only logged, and the model is chosen all the same.
    expect(warn.mock.calls[0]?.[0]).toBe("Failed to fetch Fal model schema:");
    expect(onSelect).toHaveBeenLastCalledWith({ provider: "fal", id: "fal-ai/unknown" });
  });
});
