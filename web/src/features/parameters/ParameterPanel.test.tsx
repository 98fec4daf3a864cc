import { act, fireEvent, render, screen } from "@testing-library/react";
import { MemoryRouter } from "react-router";
import { beforeEach, describe, expect, it } from "vitest";
import { CuratedCatalog, dynamicConfigHandle, type ModelConfig, type ModelRef, type ParameterSpec } from "../../core/models";
import type { WorkflowNode } from "../../core/graph";
import { installFakeIpc } from "../../test/fakeIpc";
import { useWorkflowStore } from "../projects";
import { useVoiceStore } from "../voices";
import { ParameterPanel } from "./ParameterPanel";

const custom: ParameterSpec[] = [
  { key: "num_images", label: "Images", type: "number", min: 1, max: 4, step: 1, defaultValue: 1 },
  { key: "sync", label: "Sync", type: "boolean" },
  { key: "voice_id", label: "Voice", type: "text" },
];
function cache(ref: ModelRef, key: string, parameters: ParameterSpec[]) {
  dynamicConfigHandle.set(key, { id: key, label: key, model: ref, outputType: "audio", promptKey: "prompt", ports: [], parameters } as ModelConfig);
}

function node(id: string, model: ModelRef, inputs: Record<string, unknown> = {}, extra: Partial<WorkflowNode> = {}): WorkflowNode {
  return {
    id,
    type: "AudioNode",
    position: { x: 0, y: 0 },
    selected: true,
    data: { kind: "AudioNode", title: `Node ${id}`, runState: "idle", progress: 0, errorMessage: null, outputType: "audio", model, inputs, lastSavedPath: null, lastOutputUrl: null },
    ...extra,
  } as WorkflowNode;
}

function show(...nodes: WorkflowNode[]) {
  useWorkflowStore.setState({ nodes });
  render(
    <MemoryRouter>
      <ParameterPanel />
    </MemoryRouter>,
  );
}
const inputsOf = (id: string) => (useWorkflowStore.getState().nodes.find((n) => n.id === id)!.data as { inputs: Record<string, unknown> }).inputs;

async function choose(trigger: HTMLElement, label: string) {
  await act(async () => fireEvent.keyDown(trigger, { key: "Enter" }));
  await act(async () => fireEvent.click(screen.getByRole("menuitemradio", { name: label })));
}

beforeEach(() => {
  const ipc = installFakeIpc();
  ipc.handle("plugin:sql|load", () => "sqlite:tessaloom.db");
  ipc.handle("plugin:sql|execute", () => ({ rowsAffected: 0, lastInsertId: null }));
  ipc.handle("plugin:sql|select", () => []);
  useVoiceStore.setState({ voices: [], hasLoaded: true });
  cache({ provider: "fal", id: "fake/voice" }, "fal:fake/voice", custom);
  cache({ provider: "replicate", id: "minimax/speech-02-hd" }, "replicate:minimax/speech-02-hd:latest", custom);
});

const sora = CuratedCatalog.video.find((c) => c.id === "sora-2")!.model;
const kling = CuratedCatalog.video.find((c) => c.id === "kling-3.0-standard")!.model;

describe("the parameter panel", () => {
  it("says how many inputs of an imported schema were left out", () => {
    dynamicConfigHandle.set("fal:fake/wide", {
      id: "wide", label: "wide", model: { provider: "fal", id: "fake/wide" }, outputType: "audio", promptKey: "prompt", ports: [], parameters: custom, omittedInputs: 19_700,
    });
    show(node("w", { provider: "fal", id: "fake/wide" }));
    expect(screen.getByText("19,700 more inputs of this model's schema were left out.")).toBeTruthy();
  });

  it("writes an option's value in its own type: Sora's 8s as the number 8, Kling's 10s as the text 10", async () => {
    show(node("s", sora), node("k", kling, {}, { selected: false }));
    const duration = screen.getByRole("button", { name: /^Duration: 4s$/ });
    await choose(duration, "8s");
    expect(inputsOf("s").duration).toBe(8);

    act(() => useWorkflowStore.setState((s) => ({ nodes: s.nodes.map((n) => ({ ...n, selected: n.id === "k" })) })));
    await choose(screen.getByRole("button", { name: /^Duration: 5s$/ }), "10s");
    expect(inputsOf("k").duration).toBe("10");
  });

  it("keeps the stored number when the field is emptied, stores numbers outside the range as typed, and turns a boolean on", () => {
    show(node("a", { provider: "fal", id: "fake/voice" }, { num_images: 2 }));
    const field = screen.getByRole("spinbutton", { name: "Images" }) as HTMLInputElement;
    fireEvent.change(field, { target: { value: "" } });
    fireEvent.blur(field);
    expect(inputsOf("a").num_images).toBe(2);
    expect(field.value).toBe("2");
    fireEvent.change(field, { target: { value: "7" } });
    expect(inputsOf("a").num_images).toBe(7);

    const sync = screen.getByRole("button", { name: "Sync" });
    expect(sync.textContent).toBe("Off");
    fireEvent.click(sync);
    expect(inputsOf("a")).toEqual({ num_images: 7, sync: true });
    // A fal.ai model's voice_id is a plain text field.
    expect(screen.getByRole("textbox", { name: "Voice" }).getAttribute("placeholder")).toBe("Voice");
  });

  it("offers the voice picker on a MiniMax model of Replicate, with the saved voices", async () => {
    useVoiceStore.setState({ voices: [{ id: "1", name: "Narrator", voiceId: "voice-abcdefghij", previewUrl: null, createdAt: 1 }], hasLoaded: true });
    show(node("m", { provider: "replicate", id: "minimax/speech-02-hd" }));
    expect(screen.getByPlaceholderText("Voice ID")).toBeTruthy();
    await act(async () => fireEvent.keyDown(screen.getByRole("button", { name: "Saved voices" }), { key: "Enter" }));
    fireEvent.click(screen.getByRole("menuitemradio", { name: /Narrator/ }));
    expect(inputsOf("m").voice_id).toBe("voice-abcdefghij");
  });

  it("disables every editor while the node runs", () => {
    const running = node("r", { provider: "fal", id: "fake/voice" });
    (running.data as { runState: string }).runState = "running";
    show(running);
    const editors = [screen.getByRole("spinbutton"), screen.getByRole("button", { name: "Sync" }), screen.getByRole("textbox", { name: "Voice" })];
    expect(editors.every((e) => (e as HTMLButtonElement).disabled)).toBe(true);
  });

  it("is not shown without a selected generation node", () => {
    show(node("a", sora, {}, { selected: false }));
    expect(screen.queryByRole("region", { name: "Parameters" })).toBeNull();
  });
});
