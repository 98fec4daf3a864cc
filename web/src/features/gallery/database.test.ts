import { beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeIpc, type FakeIpc } from "../../test/fakeIpc";
import { serveSqlite, type SqliteIpc } from "../../test/sqliteIpc";

// Each test gets fresh modules, so the once-per-page open starts over.
let ipc: FakeIpc;
let sql: SqliteIpc;
const load = async () => ({
  generations: await import("./generations"),
  voices: await import("../voices"),
  store: (await import("../voices")).useVoiceStore,
  events: await import("./generationEvents"),
});
const squash = (text: string) => text.replace(/\s+/g, " ").trim();

beforeEach(() => {
  vi.resetModules();
  ipc = installFakeIpc();
  sql = serveSqlite(ipc);
});

const record = (id: string, createdAt: number, prompt: string, modelId = "fal-ai/flux/dev") => ({
  id,
  filePath: `/docs/Tessaloom/Generations/${id}.png`,
  prompt,
  modelId,
  workflowJson: "{}",
  mediaType: "image" as const,
  createdAt,
});

describe("generations", () => {
  it("creates the table once and lists newest first with limit and offset", async () => {
    const { generations } = await load();
    await Promise.all([generations.listGenerations(), generations.listGenerations()]);
    expect(sql.loads).toBe(1);
    expect(sql.statements.filter((s) => s.query.startsWith("CREATE")).map((s) => s.query)).toEqual([
      "CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS generations_created_at ON generations (created_at)",
    ]);
    for (const [i, t] of [100, 300, 200].entries()) await generations.insertGeneration(record(`g${i}`, t, `p${i}`));
    const insert = sql.statements.find((s) => s.query.startsWith("INSERT"))!;
    expect(squash(insert.query)).toBe(
      "INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    );
    expect(insert.values).toEqual(["g0", "/docs/Tessaloom/Generations/g0.png", "p0", "fal-ai/flux/dev", "{}", "image", 100]);
    expect((await generations.listGenerations()).map((g) => g.id)).toEqual(["g1", "g2", "g0"]);
    expect(await generations.listGenerations(1, 1)).toEqual([record("g2", 200, "p2")]);
    expect(squash(sql.statements.at(-1)!.query)).toBe(
      "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations ORDER BY created_at DESC LIMIT ?1 OFFSET ?2",
    );
    expect(sql.statements.at(-1)!.values).toEqual([1, 1]);
  });

  it("searches prompt and model id with LIKE rules, listing a row once", async () => {
    const { generations } = await load();
    await generations.insertGeneration(record("a", 1, "A Red Fox", "fal-ai/flux/dev"));
    await generations.insertGeneration(record("b", 2, "fox in 100% wool", "fal-ai/fox-model"));
    await generations.insertGeneration(record("c", 3, "a_b", "other"));
    await generations.insertGeneration(record("d", 4, "axb", "other"));
    const ids = async (text: string) => (await generations.searchGenerations(text)).map((g) => g.id);
    expect(await ids("fox")).toEqual(["b", "a"]);
    expect(await ids("FLUX")).toEqual(["a"]);
    expect(await ids("a_b")).toEqual(["d", "c"]); // "_" is a wildcard
    expect(await ids("%")).toEqual(["d", "c", "b", "a"]);
    const search = sql.statements.at(-1)!;
    expect(squash(search.query)).toBe(
      "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations WHERE prompt LIKE '%' || ?1 || '%' OR model_id LIKE '%' || ?1 || '%' ORDER BY created_at DESC LIMIT ?2 OFFSET ?3",
    );
    expect(search.values).toEqual(["%", 100, 0]);
  });

  it("reads rows of any version member by member, each with its default", async () => {
    const { generations } = await load();
    await generations.listGenerations();
    sql.db.exec("DROP TABLE generations");
    // A table of another shape: loose column types, nulls and odd values.
    sql.db.exec("CREATE TABLE generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at)");
    sql.db.exec("INSERT INTO generations VALUES (7, NULL, NULL, 3, X'00', 'hologram', 'soon')");
    expect(await generations.listGenerations()).toEqual([
      { id: "7", filePath: "", prompt: "", modelId: "", workflowJson: "{}", mediaType: "hologram", createdAt: 0 },
    ]);
  });

  it("deletes only the row", async () => {
    const { generations } = await load();
    await generations.insertGeneration(record("a", 1, "x"));
    await generations.deleteGeneration("a");
    expect(sql.statements.at(-1)).toMatchObject({ query: "DELETE FROM generations WHERE id = ?1", values: ["a"] });
    expect(await generations.listGenerations()).toEqual([]);
  });

  it("fails the calls that shared a failed open and opens again on the next use", async () => {
    let loads = 0;
    ipc.handle("plugin:sql|load", ({ db }) => {
      loads += 1;
      if (loads === 1) throw "unable to open database file";
      return db;
    });
    const { generations } = await load();
    const first = generations.listGenerations();
    const sharing = generations.insertGeneration(record("a", 1, "x"));
    await expect(first).rejects.toBe("unable to open database file");
    await expect(sharing).rejects.toBe("unable to open database file");
    expect(loads).toBe(1);
    await generations.insertGeneration(record("a", 1, "x"));
    expect((await generations.listGenerations()).map((g) => g.id)).toEqual(["a"]);
    expect(loads).toBe(2);
  });

  it("tells saved-generation listeners in order until they are removed", async () => {
    const { events } = await load();
    const heard: string[] = [];
    const offA = events.onGenerationSaved(() => heard.push("a"));
    events.onGenerationSaved(() => heard.push("b"));
    events.notifyGenerationSaved();
    offA();
    events.notifyGenerationSaved();
    expect(heard).toEqual(["a", "b", "b"]);
  });
});

describe("voices", () => {
  it("stores voices through the exact statements and keeps the store newest first", async () => {
    const { store, voices } = await load();
    vi.useFakeTimers({ toFake: ["Date"] });
    vi.setSystemTime(1000);
    const first = await store.getState().createVoice({ name: "  Narrator ", voiceId: "v-1", previewUrl: "/a.mp3" });
    vi.setSystemTime(2000);
    const second = await store.getState().createVoice({ name: "Host", voiceId: "v-2" });
    vi.useRealTimers();
    expect(first).toMatchObject({ name: "Narrator", voiceId: "v-1", previewUrl: "/a.mp3", createdAt: 1000 });
    expect(second).toMatchObject({ previewUrl: null });
    expect(store.getState().voices.map((v) => v.voiceId)).toEqual(["v-2", "v-1"]);
    const insert = sql.statements.find((s) => s.query.startsWith("INSERT"))!;
    expect(insert.query).toBe("INSERT INTO voice_profiles (id, name, voice_id, preview_url, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    expect(insert.values).toEqual([first!.id, "Narrator", "v-1", "/a.mp3", 1000]);
    expect(await voices.listVoiceProfiles()).toEqual(store.getState().voices);
    expect(sql.statements.at(-1)!.query).toBe(
      "SELECT id, name, voice_id, preview_url, created_at FROM voice_profiles ORDER BY created_at DESC",
    );
    expect(sql.statements[0]!.query).toBe(
      "CREATE TABLE IF NOT EXISTS voice_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL)",
    );
  });

  it("renames trimmed, ignores blanks, and deletes", async () => {
    const { store } = await load();
    const voice = (await store.getState().createVoice({ name: "Old", voiceId: "v" }))!;
    const statements = sql.statements.length;
    await store.getState().renameVoice(voice.id, "   ");
    expect(sql.statements.length).toBe(statements);
    await store.getState().renameVoice(voice.id, "  New ");
    expect(sql.statements.at(-1)).toMatchObject({ query: "UPDATE voice_profiles SET name = ?1 WHERE id = ?2", values: ["New", voice.id] });
    expect(sql.db.prepare("SELECT name FROM voice_profiles").get()).toEqual({ name: "New" });
    expect(store.getState().voices[0]!.name).toBe("New");
    await store.getState().deleteVoice(voice.id);
    expect(sql.statements.at(-1)).toMatchObject({ query: "DELETE FROM voice_profiles WHERE id = ?1", values: [voice.id] });
    expect(store.getState().voices).toEqual([]);
  });

  it("finds by voice id only in the loaded list", async () => {
    const { store, voices } = await load();
    await voices.insertVoiceProfile({ name: "Saved", voiceId: "v-9" });
    expect(store.getState().findByVoiceId("v-9")).toBeUndefined();
    await store.getState().refresh();
    expect(store.getState()).toMatchObject({ hasLoaded: true });
    expect(store.getState().findByVoiceId("v-9")?.name).toBe("Saved");
  });

  it("catches every failure and leaves the list as it was", async () => {
    const { store } = await load();
    const voice = (await store.getState().createVoice({ name: "Kept", voiceId: "v" }))!;
    vi.spyOn(console, "error").mockImplementation(() => {});
    ipc.handle("plugin:sql|execute", () => {
      throw "database is locked";
    });
    ipc.handle("plugin:sql|select", () => {
      throw "database is locked";
    });
    const before = store.getState().voices;
    await expect(store.getState().createVoice({ name: "New", voiceId: "w" })).resolves.toBeUndefined();
    await store.getState().renameVoice(voice.id, "Other");
    await store.getState().deleteVoice(voice.id);
    await store.getState().refresh();
    expect(store.getState().voices).toBe(before);
    expect(store.getState()).toMatchObject({ hasLoaded: true, error: "database is locked" });
  });
});
