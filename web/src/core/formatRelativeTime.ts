// Age texts of the dashboard and the voice cards, and the greeting by time of day.
const MINUTE = 60_000;
const HOUR = 3_600_000;
const DAY = 86_400_000;
const WEEK = 604_800_000;
const THIRTY_DAYS = 2_592_000_000;

const shortDate = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric" });

export function formatRelativeTime(time: number, now: number = Date.now()): string {
  const d = now - time;
  if (d < MINUTE) return "Just now";
  if (d < HOUR) return `${Math.floor(d / MINUTE)}m ago`;
  if (d < DAY) return `${Math.floor(d / HOUR)}h ago`;
  if (d < WEEK) {
    const days = Math.floor(d / DAY);
    return days === 1 ? "Yesterday" : `${days}d ago`;
  }
  if (d < THIRTY_DAYS) return `${Math.floor(d / WEEK)}w ago`;
  return shortDate.format(new Date(time));
}

export function timeOfDayGreeting(date: Date = new Date()): string {
  const hour = date.getHours();
  if (hour < 12) return "Good morning";
  if (hour < 17) return "Good afternoon";
  return "Good evening";
}
