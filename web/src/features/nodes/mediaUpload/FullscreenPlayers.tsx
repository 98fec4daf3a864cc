// The full-screen players of the Media Upload node's dialog.
import { useState } from "react";
import { AlertTriangle, Music } from "lucide-react";
import { useMediaServerUrlOfPath } from "../../media";

export function FullscreenAudioPlayer({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrlOfPath(absolutePath);
  if (!url) return <p className="fullscreen-player-loading">Loading…</p>;
  return (
    <div className="fullscreen-audio-player">
      <Music size={64} aria-hidden="true" />
      <audio src={url} controls />
    </div>
  );
}

/** The detail line of a media error: what the element itself reports. */
export function mediaErrorDetail(error: { code?: number; message?: string } | null, networkState: number): string {
  const code = error?.code ?? "?";
  const message = error?.message || "unknown";
  return `code=${code} message="${message}" networkState=${networkState}`;
}

export function FullscreenVideoPlayer({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrlOfPath(absolutePath);
  const [failure, setFailure] = useState<{ url: string; detail: string } | undefined>(undefined);
  if (!url) return <p className="fullscreen-player-loading">Loading…</p>;
  if (failure && failure.url === url) {
    return (
      <div className="fullscreen-video-error" role="alert">
        <AlertTriangle size={32} aria-hidden="true" />
        <p>Video preview unavailable</p>
        <p className="fullscreen-video-error-detail">{failure.detail}</p>
      </div>
    );
  }
  return (
    <video
      className="fullscreen-video-player"
      src={url}
      controls
      playsInline
      onError={(event) => {
        const video = event.currentTarget;
        setFailure({ url, detail: mediaErrorDetail(video.error, video.networkState) });
      }}
    />
  );
}
