// The few note lines the update dialog shows: the notes split at line feeds, empty pieces
// dropped (pieces of white space kept), the first three. Shown as plain text, never as markup.
export const RELEASE_NOTE_LINES = 3;

export function releaseNoteLines(body: string | null | undefined): string[] {
  if (!body) return [];
  return body
    .split("\n")
    .filter((line) => line !== "")
    .slice(0, RELEASE_NOTE_LINES);
}
