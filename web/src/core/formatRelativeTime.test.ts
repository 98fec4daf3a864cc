import { describe, expect, it } from "vitest";
import { formatRelativeTime, timeOfDayGreeting } from "./formatRelativeTime";

const now = new Date(2026, 2, 31, 12, 0, 0).getTime();
const MIN = 60_000;
const HOUR = 60 * MIN;
const DAY = 24 * HOUR;

describe("formatRelativeTime", () => {
  it.each([
    [now + 5 * MIN, "Just now"],
    [now - 59_999, "Just now"],
    [now - MIN, "1m ago"],
    [now - 59 * MIN - 59_999, "59m ago"],
    [now - HOUR, "1h ago"],
    [now - 23 * HOUR - 59 * MIN, "23h ago"],
    [now - DAY, "Yesterday"],
    [now - 47 * HOUR, "Yesterday"],
    [now - 2 * DAY, "2d ago"],
    [now - 7 * DAY + 1, "6d ago"],
    [now - 7 * DAY, "1w ago"],
    [now - 29 * DAY, "4w ago"],
    [now - 30 * DAY, "Mar 1"],
    [new Date(2025, 2, 5, 9, 30).getTime(), "Mar 5"],
  ])("%i reads %s", (time, text) => {
    expect(formatRelativeTime(time, now)).toBe(text);
  });
});

describe("timeOfDayGreeting", () => {
  it.each([
    [0, 0, "Good morning"],
    [11, 59, "Good morning"],
    [12, 0, "Good afternoon"],
    [16, 59, "Good afternoon"],
    [17, 0, "Good evening"],
    [23, 59, "Good evening"],
  ])("at %i:%i says %s", (hour, minute, greeting) => {
    expect(timeOfDayGreeting(new Date(2026, 0, 1, hour, minute))).toBe(greeting);
  });
});
