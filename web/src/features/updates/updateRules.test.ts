import { describe, expect, it } from "vitest";
import { installFakeIpc } from "../../test/fakeIpc";
import { changelogUrl } from "./changelog";
import { releaseNoteLines } from "./releaseNotes";
import { applyUpdateEvent, INITIAL_PROGRESS } from "./updateProgress";
import type { UpdateProgress } from "./UpdateContext";

const started = (contentLength?: number) => ({ event: "Started", data: contentLength === undefined ? {} : { contentLength } });
const chunk = (chunkLength: number) => ({ event: "Progress", data: { chunkLength } });
const finished = { event: "Finished" };

describe("download progress", () => {
  it.each([
    ["announced length in three chunks", [started(1000), chunk(333), chunk(333), chunk(334), finished], [0, 33, 67, 100, 100]],
    ["more bytes than announced", [started(100), chunk(80), chunk(80), finished], [0, 80, 100, 100]],
    ["no length: no percent until the end", [started(), chunk(500), chunk(500), finished], [0, null, null, 100]],
    ["a zero length counts as unknown", [started(0), chunk(10), finished], [0, null, 100]],
    ["malformed messages change nothing", [started(10), { event: "Progress", data: { chunkLength: -5 } }, "junk", null, chunk(5)], [0, 0, 0, 0, 50]],
  ])("%s", (_, events, percents) => {
    let progress: UpdateProgress | null = null;
    const seen: (number | null)[] = [];
    for (const event of events) {
      progress = applyUpdateEvent(progress, event);
      seen.push(progress.percent);
    }
    expect(seen).toEqual(percents);
  });

  it("counts bytes and keeps the length through Finished", () => {
    let progress = applyUpdateEvent(INITIAL_PROGRESS, started(1000));
    for (const length of [333, 333, 334]) progress = applyUpdateEvent(progress, chunk(length));
    expect(applyUpdateEvent(progress, finished)).toEqual({ downloaded: 1000, total: 1000, percent: 100 });
  });
});

describe("release notes", () => {
  it.each([
    ["five lines, the second empty", "First\n\nThird\nFourth\nFifth", ["First", "Third", "Fourth"]],
    ["white space is kept as a line", "A\n   \nB\nC", ["A", "   ", "B"]],
    ["markup stays text", "<img src=x onerror=alert(1)>", ["<img src=x onerror=alert(1)>"]],
    ["only line feeds", "\n\n", []],
    ["none", null, []],
  ])("%s", (_, body, lines) => {
    expect(releaseNoteLines(body)).toEqual(lines);
  });
});

describe("changelog link", () => {
  it.each([
    ["0.2.0", "https://tessaloom.example/changelog/v0.2.0"],
    [null, "https://tessaloom.example/changelog"],
    ["", "https://tessaloom.example/changelog"],
    ["1.0.0/../../evil?x=1#y", "https://tessaloom.example/changelog/v1.0.0%2F..%2F..%2Fevil%3Fx%3D1%23y"],
  ])("version %j", (version, url) => {
    installFakeIpc({ websiteBase: "https://tessaloom.example" });
    expect(changelogUrl(version)).toBe(url);
  });
});
