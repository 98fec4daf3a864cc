import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeIpc, type FakeIpc } from "../../test/fakeIpc";
import { serveSqlite, type SqliteIpc } from "../../test/sqliteIpc";

let ipc: FakeIpc;
let sql: SqliteIpc;

// Fresh modules per test: the database opens once per page.
async function panel(open = true) {
  const { GalleryPanel } = await import("./GalleryPanel");
  const events = await import("./generationEvents");
  const onClose = vi.fn();
  const view = render(<GalleryPanel open={open} onClose={onClose} />);
  const reopen = (next: boolean) => view.rerender(<GalleryPanel open={next} onClose={onClose} />);
  return { onClose, reopen, notify: events.notifyGenerationSaved };
}

function rows(...list: [id: string, createdAt: number, prompt: string, mediaType?: string, modelId?: string][]) {
  sql.db.exec(
    "CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL)",
  );
  const insert = sql.db.prepare("INSERT INTO generations (id, file_path, prompt, model_id, media_type, created_at) VALUES (?, ?, ?, ?, ?, ?)");
  for (const [id, createdAt, prompt, mediaType = "image", modelId = "fal-ai/flux/dev"] of list) {
    insert.run(id, `/home/u/Documents/Tessaloom/Outputs/${id}.png`, prompt, modelId, mediaType, createdAt);
  }
}

const tiles = () => screen.queryAllByRole("listitem").map((t) => t.getAttribute("aria-label"));
const search = (text: string) => act(async () => fireEvent.change(screen.getByPlaceholderText("Search by prompt or model…"), { target: { value: text } }));

beforeEach(() => {
  vi.resetModules();
  vi.spyOn(console, "log").mockImplementation(() => {});
  ipc = installFakeIpc();
  sql = serveSqlite(ipc);
});

describe("the gallery panel", () => {
  it("lists the newest 60, counts them, and searches with the database's LIKE rules", async () => {
    rows(...Array.from({ length: 70 }, (_, i) => [`g${i}`, i, `prompt ${i}`] as [string, number, string]));
    rows(["pct", 100, "100% wool"], ["under", 101, "a_b"], ["quote", 102, `it's "quoted" \\ here`]);
    await panel();
    await screen.findByText("60");
    expect(screen.getByText("60").className).toBe("gallery-count");

    await search("%");
    expect(screen.getByText("60").className).toBe("gallery-count");
    // Only the rows in view and four beyond are drawn: 800 px of 120 px rows, so 7 rows and 4
    // more; the rows in view come first, those beyond them once the first ones are painted.
    expect(tiles()).toHaveLength(21);
    await act(() => new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(() => requestAnimationFrame(painted)))));
    expect(tiles()).toHaveLength(33);
    await search("0% w");
    expect(tiles()).toEqual(["100% wool"]);
    await search("a_b");
    expect(tiles()).toEqual(["a_b"]);
    await search(`'s "quoted" \\`);
    expect(tiles()).toEqual([`it's "quoted" \\ here`]);
    await search("nothing matches");
    expect(screen.getByText("No generations yet")).toBeTruthy();
    expect(sql.db.prepare("SELECT COUNT(*) AS n FROM generations").get()).toEqual({ n: 73 });
  });

  it("keeps the search text across closing and searches with it on reopening", async () => {
    rows(["a", 1, "red fox"], ["b", 2, "blue whale"]);
    const { reopen } = await panel();
    await search("fox");
    reopen(false);
    rows(["c", 3, "grey fox"]);
    await act(async () => reopen(true));
    expect(tiles()).toEqual(["grey fox", "red fox"]);
    await search("");
    expect(tiles()).toEqual(["grey fox", "blue whale", "red fox"]);
  });

  it("shows the answer to the latest search even when an older one answers last", async () => {
    rows(["a", 1, "alpha"], ["b", 2, "beta"]);
    await panel();
    await screen.findByText("2");
    // Hold the answer to "al" until "be" has been answered.
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    ipc.handle("plugin:sql|select", async ({ query, values }) => {
      const list = values as unknown[];
      const found = sql.db.prepare(query as string).all(Object.fromEntries(list.map((v, i) => [i + 1, v])));
      if (list[0] === "al") await held;
      return found;
    });
    await search("al");
    await search("be");
    expect(tiles()).toEqual(["beta"]);
    await act(async () => release());
    expect(tiles()).toEqual(["beta"]);
  });

  it("shows the rows of a shorter list found while scrolled far down", async () => {
    rows(...Array.from({ length: 60 }, (_, i) => [`g${i}`, i, `prompt ${i}`] as [string, number, string]));
    await panel();
    await screen.findByText("60");
    const list = screen.getByRole("list", { name: "Saved generations" });
    list.scrollTop = 2000;
    fireEvent.scroll(list);
    expect(tiles()).toContain("prompt 0");
    await search("prompt 5");
    expect(tiles()).toEqual(["prompt 59", "prompt 58", "prompt 57", "prompt 56", "prompt 55", "prompt 54", "prompt 53", "prompt 52", "prompt 51", "prompt 50", "prompt 5"]);
  });

  it("reloads on a saved generation while open, with the search text applied", async () => {
    rows(["a", 1, "red fox"]);
    const { notify } = await panel();
    await search("fox");
    rows(["b", 2, "green fox"], ["c", 3, "a cat"]);
    await act(async () => notify());
    expect(tiles()).toEqual(["green fox", "red fox"]);
  });

  it("deletes from the tile menu, keeping the file and the other tiles in order", async () => {
    rows(["a", 1, "one"], ["b", 2, "two"], ["c", 3, "three"]);
    await panel();
    await screen.findByText("3");
    fireEvent.contextMenu(screen.getByRole("listitem", { name: "two" }));
    await act(async () => fireEvent.click(await screen.findByRole("menuitem", { name: "Delete" })));
    expect(tiles()).toEqual(["three", "one"]);
    expect(sql.db.prepare("SELECT id FROM generations ORDER BY id").all()).toEqual([{ id: "a" }, { id: "c" }]);
  });

  it("opens details on click; Escape returns to the list, a second Escape closes", async () => {
    rows(["t", 1, "", "text"]);
    const { onClose } = await panel();
    const tile = await screen.findByRole("listitem");
    expect(within(tile).getAllByText("text")).toHaveLength(2); // placeholder word and badge
    fireEvent.click(tile);
    expect(screen.getByText("Details")).toBeTruthy();
    expect(screen.getByText("Text output")).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.getByText("Gallery")).toBeTruthy();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
  });

  it("draws rows from any version without failing: odd types, bad JSON, huge prompts, missing files", async () => {
    rows(["odd", 1, "odd", "hologram"], ["big", 2, "x".repeat(200_000)]);
    sql.db.exec("UPDATE generations SET workflow_json = 'not json' WHERE id = 'odd'");
    sql.db.exec("INSERT INTO generations (id, file_path, prompt, created_at) VALUES ('nulls', '/gone.png', '', 3)");
    await panel();
    await screen.findByText("3");
    expect(tiles()).toHaveLength(3);
    fireEvent.contextMenu(screen.getByRole("listitem", { name: "odd" }));
    await act(async () => fireEvent.click(await screen.findByRole("menuitem", { name: "Delete" })));
    expect(tiles()).toHaveLength(2);
  });

  it("slides in with its first answer, or two frames after the press without one", async () => {
    rows(["a", 1, "first"]);
    const { reopen } = await panel(false);
    const aside = document.querySelector("aside.gallery-panel")!;
    const frames = (n: number) => act(() => new Promise<void>((done) => (function next(left: number) { if (left === 0) done(); else requestAnimationFrame(() => next(left - 1)); })(n)));
    let answer: (rows: unknown[]) => void = () => {};
    ipc.handle("plugin:sql|select", () => new Promise((resolve) => (answer = resolve)));

    await act(async () => reopen(true));
    expect(aside.className).not.toContain("is-open");
    expect(aside.getAttribute("aria-hidden")).toBe("true");
    await act(async () => answer([{ id: "a", file_path: "/a.png", prompt: "first", model_id: "m", workflow_json: "{}", media_type: "image", created_at: 1 }]));
    expect(aside.className).toContain("is-open");
    expect(aside.getAttribute("aria-hidden")).toBe("false");
    expect(tiles()).toEqual(["first"]);

    // Closed and opened again with no answer coming: open all the same once two frames have passed.
    await act(async () => reopen(false));
    await act(async () => reopen(true));
    expect(aside.className).not.toContain("is-open");
    await frames(2);
    expect(aside.className).toContain("is-open");
  });

  it("streams video and audio from the media server; a video tile keeps no player of its own", async () => {
    ipc.handle("get_media_server_port", () => 4321);
    rows(["v", 1, "a clip", "video"], ["a", 2, "a song", "audio"]);
    await panel();
    await screen.findByText("2");
    const served = (id: string) => `http://127.0.0.1:4321/${encodeURIComponent(`/home/u/Documents/Tessaloom/Outputs/${id}.png`)}`;
    await act(async () => {});
    expect(document.querySelector(".gallery-tile video")).toBeNull();

    fireEvent.click(screen.getByRole("listitem", { name: "a song" }));
    await act(async () => {});
    expect(document.querySelector("audio")!.getAttribute("src")).toBe(served("a"));
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("listitem", { name: "a clip" }));
    await act(async () => {});
    expect(document.querySelector(".gallery-detail video")!.getAttribute("src")).toBe(served("v"));
  });

  it("logs a failed load and keeps the list", async () => {
    rows(["a", 1, "kept"]);
    await panel();
    await screen.findByText("1");
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ipc.handle("plugin:sql|select", () => {
      throw "database is locked";
    });
    await search("k");
    expect(tiles()).toEqual(["kept"]);
    expect(warn).toHaveBeenCalledWith("[gallery] Failed to fetch generations:", "database is locked");
  });
});
