// The page's SQLite database, reached only through the shell's SQL plug-in with numbered
// parameters. Each family of tables opens the database once and creates its table when first
// used. A successful open is kept for the life of the page; a failed one fails the calls that
// waited for it and the next use tries again, so one brief error does not last until a restart.
import { invoke, type ExecuteResult, type SqlValue } from "./commands";

export const DATABASE_URL = "sqlite:tessaloom.db";

export interface SqlConnection {
  execute(query: string, values?: SqlValue[]): Promise<ExecuteResult>;
  select<Row>(query: string, values?: SqlValue[]): Promise<Row[]>;
}

function connection(db: string): SqlConnection {
  return {
    execute: (query, values = []) => invoke("plugin:sql|execute", { db, query, values }),
    select: async <Row>(query: string, values: SqlValue[] = []) => (await invoke("plugin:sql|select", { db, query, values })) as Row[],
  };
}

/** Returns an opener that loads the database and runs the CREATE statements once; later calls share it. */
export function tableFamily(...createStatements: string[]): () => Promise<SqlConnection> {
  let opening: Promise<SqlConnection> | undefined;
  return () => {
    if (opening) return opening;
    const attempt = (async () => {
      const answer = await invoke("plugin:sql|load", { db: DATABASE_URL });
      const db = connection(typeof answer === "string" && answer ? answer : DATABASE_URL);
      for (const statement of createStatements) await db.execute(statement);
      return db;
    })();
    opening = attempt;
    attempt.catch(() => {
      if (opening === attempt) opening = undefined;
    });
    return attempt;
  };
}
