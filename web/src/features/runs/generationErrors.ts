// Turns a failure of the model service, the back end or a plug-in into one line
// for the node. Validation issues (FastAPI style `detail` lists) may sit in the
// error itself, its JSON body, or a JSON text inside its message.

type Issue = Record<string, unknown>;

const MAX_SEARCH_DEPTH = 4;
const NESTED_KEYS = ["body", "data", "response", "error", "cause"];

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null;
}

function findValidationIssues(value: unknown, depth: number): Issue[] | undefined {
  if (depth > MAX_SEARCH_DEPTH) return undefined;
  if (typeof value === "string") {
    const trimmed = value.trim();
    if (!trimmed.startsWith("{") && !trimmed.startsWith("[")) return undefined;
    try {
      return findValidationIssues(JSON.parse(trimmed), depth + 1);
    } catch {
      return undefined;
    }
  }
  if (!isObject(value)) return undefined;
  const detail = value.detail;
  if (Array.isArray(detail)) {
    const issues = detail.filter(isObject);
    if (issues.length > 0) return issues;
  }
  for (const key of NESTED_KEYS) {
    const found = findValidationIssues(value[key], depth + 1);
    if (found) return found;
  }
  return undefined;
}

function formatValidationIssue(issue: Issue): string | undefined {
  const parts = Array.isArray(issue.loc) ? issue.loc.filter((p): p is string => typeof p === "string") : [];
  // A leading "body" names the request body itself, which says nothing to the user.
  const loc = (parts[0] === "body" ? parts.slice(1) : parts).join(".");
  const msg = typeof issue.msg === "string" ? issue.msg : "";
  const type = typeof issue.type === "string" ? issue.type : "";
  if (type === "content_policy_violation") {
    if (loc && msg) return `Content policy violation (${loc}): ${msg}`;
    if (msg) return `Content policy violation: ${msg}`;
    if (loc) return `Content policy violation (${loc})`;
    return "Content policy violation";
  }
  if (msg) return loc ? `${loc}: ${msg}` : msg;
  if (type) return loc ? `${loc}: ${type}` : type;
  return undefined;
}

function issueLines(issues: Issue[] | undefined): string | undefined {
  const lines = (issues ?? []).map(formatValidationIssue).filter((line): line is string => line !== undefined);
  return lines.length > 0 ? lines.join(" | ") : undefined;
}

/** One line of text describing a failure of a run or an upload. */
export function describeGenerationError(error: unknown): string {
  const fromIssues = issueLines(findValidationIssues(error, 0));
  if (fromIssues) return fromIssues;
  if (isObject(error)) {
    const message = error.message;
    if (typeof message === "string" && message !== "") {
      return issueLines(findValidationIssues(message, 0)) ?? message;
    }
    if (typeof error.detail === "string" && error.detail !== "") return error.detail;
  }
  // The back end and the plug-ins reject with plain strings: show them as they are.
  if (typeof error === "string" && error.trim() !== "") return error;
  return "Generation failed";
}
