export { Dashboard } from "./Dashboard";
export { formatRelativeTime } from "./formatRelativeTime";
