import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, within } from "@testing-library/react";
import type { AudioNodeData, WorkflowNode } from "../../../core/graph";
import { CREATE_VOICE_PROFILES, useVoiceStore } from "../../voices";
import { installFakeIpc } from "../../../test/fakeIpc";
import { serveSqlite, type SqliteIpc } from "../../../test/sqliteIpc";
import { nodeData, renderNodes } from "../testing/renderNodes";
import { makeNode } from "../../../test/builders";

const cloning = { provider: "fal" as const, id: "fal-ai/custom/voice-cloning" };

function audioNode(id: string, over: Partial<AudioNodeData> = {}): WorkflowNode {
  return { ...makeNode(id, "AudioNode", over), position: { x: 0, y: 400 * Number(id.slice(1)) } };
}
const nodeView = (id: string) => document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`)!;
const voiceRows = () => sql.db.prepare("SELECT name, voice_id, preview_url FROM voice_profiles").all();

let sql: SqliteIpc;
beforeEach(() => {
  const ipc = installFakeIpc();
  ipc.handle("get_media_server_port", () => 4321);
  sql = serveSqlite(ipc);
  sql.db.exec(CREATE_VOICE_PROFILES);
  useVoiceStore.setState({ voices: [], hasLoaded: true, error: null });
});

// Whole node views on a canvas: slow on a loaded machine, so a roomy time limit.
describe("AudioNode", { timeout: 20_000 }, () => {
  it("saves a captured voice under its trimmed name, with the output as preview, and then shows it saved", async () => {
    renderNodes([
      audioNode("n1", { model: cloning, voiceId: "vc_1234567890", lastOutputUrl: "https://cdn/clone.mp3" }),
      audioNode("n2", { model: cloning, voiceId: "vc_1234567890", lastOutputUrl: "/docs/Outputs/other.mp3" }),
    ]);
    expect(within(nodeView("n1")).getByText("vc_1234567890")).toBeTruthy();
    fireEvent.click(within(nodeView("n1")).getByRole("button", { name: "Save" }));

    const dialog = screen.getByRole("dialog", { name: "Save Voice" });
    const name = within(dialog).getByPlaceholderText("e.g. John - Clean") as HTMLInputElement;
    expect(name.value).toBe("Voice vc_123");
    fireEvent.change(name, { target: { value: "  Narrator - Clean  " } });
    await act(async () => fireEvent.click(within(dialog).getByRole("button", { name: "Save Voice" })));

    expect(screen.queryByRole("dialog")).toBeNull();
    expect(voiceRows()).toEqual([{ name: "Narrator - Clean", voice_id: "vc_1234567890", preview_url: "https://cdn/clone.mp3" }]);
    expect(nodeData("n1")).toMatchObject({ voiceName: "Narrator - Clean" });
    // Every node holding that voice id now shows the library's name.
    for (const id of ["n1", "n2"]) {
      expect(within(nodeView(id)).getByText("Saved: Narrator - Clean")).toBeTruthy();
      expect(within(nodeView(id)).queryByRole("button", { name: "Save" })).toBeNull();
    }
  });

  it.each([
    ["a name of spaces", "   ", { key: "Enter" }],
    ["Enter while an input method composes", "Narrator", { key: "Enter", isComposing: true }],
  ])("saves nothing for %s, and the dialog stays open", async (_name, typed, key) => {
    renderNodes([audioNode("n1", { model: cloning, voiceId: "vc_1", lastOutputUrl: "https://cdn/a.mp3" })]);
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    const input = screen.getByPlaceholderText("e.g. John - Clean");
    fireEvent.change(input, { target: { value: typed } });
    await act(async () => fireEvent.keyDown(input, key));
    if (!typed.trim()) await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save Voice" })));
    expect(screen.getByRole("dialog", { name: "Save Voice" })).toBeTruthy();
    expect(voiceRows()).toEqual([]);
  });

  it("keeps the dialog and the node as they were when the library refuses the voice", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    sql.db.exec("DROP TABLE voice_profiles");
    renderNodes([audioNode("n1", { model: cloning, voiceId: "vc_1", lastOutputUrl: "https://cdn/a.mp3" })]);
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Save Voice" })));
    expect((screen.getByPlaceholderText("e.g. John - Clean") as HTMLInputElement).value).toBe("Voice vc_1");
    expect(nodeData("n1")).not.toHaveProperty("voiceName");
  });

  it.each([
    ["no audio yet: only the empty state", { model: cloning, voiceId: "vc_1", lastOutputUrl: null }, false, false],
    ["a model that clones nothing shows no strip", { voiceId: "vc_1", lastOutputUrl: "https://cdn/a.mp3" }, true, false],
    ["a cloning model with audio and an id", { model: cloning, voiceId: "vc_1", lastOutputUrl: "https://cdn/a.mp3" }, true, true],
  ])("%s", (_name, data: Partial<AudioNodeData>, player, strip) => {
    renderNodes([audioNode("n1", data)]);
    expect(screen.queryByRole("button", { name: "Play" }) !== null).toBe(player);
    expect(screen.queryByText("Voice ID") !== null).toBe(strip);
  });

  it("plays a saved file through the media server and follows the element's own events", async () => {
    renderNodes([audioNode("n1", { lastOutputUrl: "/docs/Tessaloom/Outputs/a b.mp3", lastSavedPath: "/docs/x" })]);
    const audio = nodeView("n1").querySelector("audio")!;
    await act(async () => {});
    expect(audio.getAttribute("src")).toBe("http://127.0.0.1:4321/%2Fdocs%2FTessaloom%2FOutputs%2Fa%20b.mp3");
    expect(screen.getByRole("img", { name: "Saved" })).toBeTruthy();
    const play = vi.spyOn(audio, "play").mockImplementation(() => Promise.reject(new Error("refused")));
    fireEvent.click(screen.getByRole("button", { name: "Play" }));
    expect(play).toHaveBeenCalled();
    fireEvent.play(audio);
    expect(screen.getByRole("button", { name: "Pause" })).toBeTruthy();
    fireEvent.ended(audio);
    expect(screen.getByRole("button", { name: "Play" })).toBeTruthy();
  });
});
