// Links to the product's changelog on its website (a shell setting), and opening them in the
// system browser.
import { invoke, shellSettings } from "../../platform";

/** The release's changelog page, or the general one without a version. */
export function changelogUrl(version?: string | null): string {
  const base = shellSettings().websiteBase ?? "";
  // The version comes from the update feed: encode it so it stays one path segment.
  return version ? `${base}/changelog/v${encodeURIComponent(version)}` : `${base}/changelog`;
}

/** Opens the changelog in the system browser; a failure there is not reported. */
export function openChangelog(version?: string | null): void {
  invoke("plugin:opener|open_url", { url: changelogUrl(version) }).catch(() => {});
}
