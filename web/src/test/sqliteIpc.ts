// Answers the shell's SQL plug-in calls from a real in-memory SQLite, binding the values to the
// numbered parameters ?1, ?2 ... the way the plug-in does.
import Database from "better-sqlite3";
import type { FakeIpc } from "./fakeIpc";

export interface SqliteIpc {
  db: Database.Database;
  /** Every statement the page sent, with its values. */
  statements: { cmd: string; query: string; values: unknown[] }[];
  loads: number;
}

function bind(values: unknown[]): Record<number, unknown> {
  const bound: Record<number, unknown> = {};
  values.forEach((value, i) => {
    bound[i + 1] = typeof value === "boolean" ? Number(value) : value;
  });
  return bound;
}

export function serveSqlite(ipc: FakeIpc): SqliteIpc {
  const db = new Database(":memory:");
  const state: SqliteIpc = { db, statements: [], loads: 0 };
  ipc.handle("plugin:sql|load", ({ db: url }) => {
    state.loads += 1;
    return url;
  });
  const run = (cmd: string) => (args: Record<string, unknown>) => {
    const query = args.query as string;
    const values = (args.values as unknown[]) ?? [];
    state.statements.push({ cmd, query, values });
    const statement = db.prepare(query);
    const params = values.length ? [bind(values)] : [];
    if (cmd === "select") return statement.all(...params);
    const info = statement.run(...params);
    return { rowsAffected: info.changes, lastInsertId: Number(info.lastInsertRowid) };
  };
  ipc.handle("plugin:sql|execute", run("execute"));
  ipc.handle("plugin:sql|select", run("select"));
  return state;
}
