// Hooks that give the streamable URL of a stored media value. The port is asked for every new
// value (never cached); an answer that arrives after the value changed again, or after the view
// is gone, is dropped.
import { useEffect, useRef, useState } from "react";
import { getMediaServerPort } from "../../platform";
import { localPathOf, mediaServerUrlOfPathFor, passThroughUrl } from "./mediaServerUrlRules";

type Resolved = { value: string; url: string | undefined };

/** A web URL unchanged at once; a local path (or "file://" URL) through the media server. */
export function useMediaServerUrl(value: string | null | undefined): string | undefined {
  const [resolved, setResolved] = useState<Resolved | undefined>(undefined);
  const shown = useRef<string | undefined>(undefined);
  const immediate = !value ? { value: "", url: undefined } : passThroughUrl(value) !== undefined ? { value, url: value } : undefined;

  useEffect(() => {
    if (!value || passThroughUrl(value) !== undefined) return;
    let live = true;
    getMediaServerPort().then(
      (port) => live && setResolved({ value, url: mediaServerUrlOfPathFor(localPathOf(value), port) }),
      () => live && setResolved({ value, url: undefined }),
    );
    return () => {
      live = false;
    };
  }, [value]);

  // Until the answer for a new path arrives, the previous URL stays.
  const url = immediate ? immediate.url : resolved && resolved.value === value ? resolved.url : shown.current;
  shown.current = url;
  return url;
}

/** The media server's URL of an absolute path; a failed port request keeps the previous URL. */
export function useMediaServerUrlOfPath(path: string): string | undefined {
  const [url, setUrl] = useState<string | undefined>(undefined);
  useEffect(() => {
    let live = true;
    getMediaServerPort().then(
      (port) => live && setUrl(mediaServerUrlOfPathFor(path, port)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [path]);
  return url;
}
