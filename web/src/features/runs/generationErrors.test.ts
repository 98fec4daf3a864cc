import { describe, expect, it } from "vitest";
import { describeGenerationError } from "./generationErrors";

function apiError(message: string, body: unknown) {
  return Object.assign(new Error(message), { status: 422, body });
}

const issue = (loc: unknown, msg?: unknown, type?: unknown) => ({ loc, msg, type });

describe("describeGenerationError", () => {
  it.each([
    ["an issue under body is worded by its field", apiError("Unprocessable Entity", { detail: [issue(["body", "prompt"], "Field required", "missing")] }), "prompt: Field required"],
    [
      "several issues are joined",
      apiError("Unprocessable Entity", { detail: [issue(["body", "a", "b"], "bad"), issue(["query"], undefined, "int_parsing")] }),
      "a.b: bad | query: int_parsing",
    ],
    ["an issue without loc gives its message", { detail: [issue([], "too long")] }, "too long"],
    ["an issue with only a type gives the type", { detail: [issue("not a list", undefined, "value_error")] }, "value_error"],
    ["a field named like body is kept", { detail: [issue(["body_text"], "empty")] }, "body_text: empty"],
    ["content policy with loc and msg", { detail: [issue(["body", "prompt"], "flagged", "content_policy_violation")] }, "Content policy violation (prompt): flagged"],
    ["content policy with msg only", { detail: [issue(["body"], "flagged", "content_policy_violation")] }, "Content policy violation: flagged"],
    ["content policy with loc only", { detail: [issue(["body", "image_url"], undefined, "content_policy_violation")] }, "Content policy violation (image_url)"],
    ["content policy alone", { detail: [issue(undefined, undefined, "content_policy_violation")] }, "Content policy violation"],
    ["issues nested in response and cause", { cause: { response: { data: { detail: [issue(["x"], "y")] } } } }, "x: y"],
    ["issues in a JSON text body", { body: JSON.stringify({ detail: [issue(["body", "seed"], "negative")] }) }, "seed: negative"],
    ["issues in a JSON message", new Error(JSON.stringify({ detail: [issue(["n"], "too big")] })), "n: too big"],
    ["issues that give no line fall back to the message", apiError("Bad input", { detail: [issue(["x"])] }), "Bad input"],
    ["a plain message", new Error("Network down"), "Network down"],
    ["a detail text when there is no message", { detail: "Invalid API key" }, "Invalid API key"],
    ["a string failure from the back end or a plug-in", "forbidden path: /etc/passwd", "forbidden path: /etc/passwd"],
    ["an object with neither message nor detail", { code: 7 }, "Generation failed"],
    ["an empty message and no detail", new Error(""), "Generation failed"],
    ["a blank string", "  ", "Generation failed"],
    ["nothing at all", undefined, "Generation failed"],
  ])("%s", (_name, failure, expected) => {
    expect(describeGenerationError(failure)).toBe(expected);
  });

  it("stops searching nested failures after a few levels", () => {
    const deep = { error: { error: { error: { error: { error: { detail: [issue(["x"], "y")] } } } } }, message: "outer" };
    expect(describeGenerationError(deep)).toBe("outer");
    const shallow = { error: { error: { error: { error: { detail: [issue(["x"], "y")] } } } } };
    expect(describeGenerationError(shallow)).toBe("x: y");
  });
});
