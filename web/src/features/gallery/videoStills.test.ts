import { describe, expect, it } from "vitest";
import { createStillQueue } from "./videoStills";

const frames = (n = 1) => new Promise<void>((done) => (function next(left: number) { if (left === 0) done(); else requestAnimationFrame(() => next(left - 1)); })(n));

/** A capture whose answers the test gives by hand, recording which URLs it was asked for. */
function handCapture() {
  const asked: string[] = [];
  const answers: ((still: string | undefined) => void)[] = [];
  const capture = (url: string) => {
    asked.push(url);
    return new Promise<string | undefined>((resolve) => answers.push(resolve));
  };
  return { capture, asked, answer: (still: string | undefined) => answers.shift()!(still) };
}

describe("the video still queue", () => {
  it("draws one video at a time in request order, skips given-up requests and reuses a drawn frame", async () => {
    const hand = handCapture();
    const queue = createStillQueue(hand.capture);
    const got: string[] = [];
    queue.request("a", (s) => got.push(`a:${s}`));
    const giveUpB = queue.request("b", (s) => got.push(`b:${s}`));
    queue.request("c", (s) => got.push(`c:${s}`));
    queue.request("a", (s) => got.push(`a2:${s}`));
    expect(hand.asked).toEqual([]); // not before the tiles were painted
    await frames(3);
    expect(hand.asked).toEqual(["a"]);
    giveUpB();
    hand.answer("A");
    await frames(3);
    expect(hand.asked).toEqual(["a", "c"]);
    hand.answer(undefined); // a failed capture: nothing drawn, nothing kept
    await frames(3);
    expect(got).toEqual(["a:A", "a2:A"]);
    expect(hand.asked).toEqual(["a", "c"]);
    expect([queue.cached("a"), queue.cached("c")]).toEqual(["A", undefined]);
  });

  it("starts nothing while the list scrolls", async () => {
    const hand = handCapture();
    let clock = 0;
    const queue = createStillQueue(hand.capture, () => clock);
    queue.scrolled();
    queue.request("a", () => {});
    await frames(3);
    expect(hand.asked).toEqual([]);
    clock = 1000;
    await new Promise((wait) => setTimeout(wait, 200));
    await frames(2);
    expect(hand.asked).toEqual(["a"]);
  });
});
