// The first frames of the gallery's video tiles. Each media player costs the page's thread a
// frame when it starts and more when it goes, so a tile never keeps one: a queue starts one
// player at a time, draws its first frame into a small JPEG and releases the player, while the
// tile shows that picture. Nothing starts while the list scrolls, and a frame once drawn is
// kept for the rest of the page's life (up to a bound), so a tile scrolled back into view shows
// it at once.

/** Draws the first frame of the video at a URL; resolves to an image URL, or undefined. */
export type CaptureFrame = (url: string) => Promise<string | undefined>;

export interface StillQueue {
  /** The frame already drawn for a URL. */
  cached(url: string): string | undefined;
  /** Asks for a URL's frame; `onStill` is called once it is drawn. The returned function gives the request up. */
  request(url: string, onStill: (still: string) => void): () => void;
  /** Called on every scroll event of the list: nothing starts until it has been still a while. */
  scrolled(): void;
}

const QUIET_AFTER_SCROLL_MS = 150;
const KEPT = 300;

interface Request {
  url: string;
  onStill(still: string): void;
}

export function createStillQueue(capture: CaptureFrame, now = () => performance.now()): StillQueue {
  const stills = new Map<string, string>();
  const waiting: Request[] = [];
  let running = false;
  let lastScroll = -Infinity;

  const keep = (url: string, still: string) => {
    stills.delete(url);
    stills.set(url, still);
    if (stills.size > KEPT) stills.delete(stills.keys().next().value!);
  };

  // One frame callback per step: a player starts only in a frame of its own, after the tiles that
  // asked were painted.
  let scheduled = false;
  const step = () => {
    if (running || scheduled || waiting.length === 0) return;
    scheduled = true;
    requestAnimationFrame(() => {
      const quietFor = now() - lastScroll;
      if (quietFor < QUIET_AFTER_SCROLL_MS) {
        setTimeout(() => {
          scheduled = false;
          step();
        }, QUIET_AFTER_SCROLL_MS - quietFor);
        return;
      }
      scheduled = false;
      const next = waiting.shift();
      if (!next) return;
      const done = stills.get(next.url);
      if (done !== undefined) {
        next.onStill(done);
        return step();
      }
      running = true;
      capture(next.url)
        .catch(() => undefined)
        .then((still) => {
          running = false;
          if (still !== undefined) {
            keep(next.url, still);
            next.onStill(still);
          }
          step();
        });
    });
  };

  return {
    cached: (url) => stills.get(url),
    request(url, onStill) {
      const request = { url, onStill };
      waiting.push(request);
      step();
      return () => {
        const at = waiting.indexOf(request);
        if (at >= 0) waiting.splice(at, 1);
      };
    },
    scrolled() {
      lastScroll = now();
    },
  };
}

// A tile is 120 px square at most; twice that covers a display scale of 2.
const STILL_SIZE = 240;
const GIVE_UP_MS = 15000;

/** The first frame of a video through a player that is released as soon as the frame is drawn. */
export const captureFirstFrame: CaptureFrame = (url) =>
  new Promise((resolve) => {
    const video = document.createElement("video");
    video.crossOrigin = "anonymous";
    video.muted = true;
    video.preload = "auto";
    const finish = (still: string | undefined) => {
      clearTimeout(timer);
      video.removeEventListener("loadeddata", onLoaded);
      video.removeEventListener("error", onError);
      video.removeAttribute("src");
      video.load();
      resolve(still);
    };
    const onLoaded = () => {
      try {
        const scale = Math.min(1, STILL_SIZE / Math.max(video.videoWidth, video.videoHeight));
        const canvas = document.createElement("canvas");
        canvas.width = Math.max(1, Math.round(video.videoWidth * scale));
        canvas.height = Math.max(1, Math.round(video.videoHeight * scale));
        canvas.getContext("2d")!.drawImage(video, 0, 0, canvas.width, canvas.height);
        finish(canvas.toDataURL("image/jpeg", 0.8));
      } catch {
        // No frame (no data, no cross-origin permission, a decoding failure): the tile stays dark.
        finish(undefined);
      }
    };
    const onError = () => finish(undefined);
    const timer = setTimeout(() => finish(undefined), GIVE_UP_MS);
    video.addEventListener("loadeddata", onLoaded);
    video.addEventListener("error", onError);
    video.src = url;
  });

export const videoStills = createStillQueue(captureFirstFrame);
