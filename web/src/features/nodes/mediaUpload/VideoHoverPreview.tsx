// A video file's preview: a still frame taken from a metadata-only load, replaced by the playing
// video while the pointer is over it. The still needs the media server's permissive CORS answer.
import { useEffect, useRef, useState } from "react";
import { Play } from "lucide-react";
import { useMediaServerUrlOfPath } from "../../media";

const STILL_AT_SECONDS = 0.1;

/** Takes one still of the video at `url`; calls back with a JPEG data URL. Returns a cancel. */
function takeStill(url: string, onStill: (dataUrl: string) => void): () => void {
  const video = document.createElement("video");
  video.crossOrigin = "anonymous";
  video.muted = true;
  video.preload = "metadata";
  const release = () => {
    video.removeEventListener("loadeddata", onLoaded);
    video.removeEventListener("seeked", onSeeked);
    video.removeAttribute("src");
    video.load();
  };
  const onLoaded = () => {
    video.currentTime = STILL_AT_SECONDS;
  };
  const onSeeked = () => {
    try {
      const canvas = document.createElement("canvas");
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      canvas.getContext("2d")?.drawImage(video, 0, 0, canvas.width, canvas.height);
      onStill(canvas.toDataURL("image/jpeg", 0.8));
    } catch {
      // No still (no data, no cross-origin permission, a decoding failure): the placeholder stays.
    }
    release();
  };
  video.addEventListener("loadeddata", onLoaded);
  video.addEventListener("seeked", onSeeked);
  video.src = url;
  return release;
}

export function VideoHoverPreview({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrlOfPath(absolutePath);
  const [still, setStill] = useState<{ url: string; dataUrl: string } | undefined>(undefined);
  const [hovered, setHovered] = useState(false);
  const videoRef = useRef<HTMLVideoElement>(null);

  useEffect(() => {
    if (!url) return;
    return takeStill(url, (dataUrl) => setStill({ url, dataUrl }));
  }, [url]);

  // A still belongs to the URL it was taken from: a replaced video never shows the old one.
  const currentStill = still && still.url === url ? still.dataUrl : undefined;

  const enter = () => {
    setHovered(true);
    const video = videoRef.current;
    if (!video) return;
    video.currentTime = 0;
    video.play().catch(() => {});
  };
  const leave = () => {
    setHovered(false);
    const video = videoRef.current;
    if (!video) return;
    video.pause();
    video.currentTime = 0;
  };

  return (
    <div className="video-hover-preview" onPointerEnter={enter} onPointerLeave={leave}>
      <video
        ref={videoRef}
        src={url}
        muted
        playsInline
        loop
        preload="none"
        className={hovered ? "video-hover-preview-video" : "video-hover-preview-video is-hidden"}
      />
      {!hovered && currentStill && (
        <div className="video-hover-preview-still">
          <img src={currentStill} alt="" draggable={false} />
          <span className="video-hover-preview-badge" aria-hidden="true">
            <Play size={18} />
          </span>
        </div>
      )}
      {!hovered && !currentStill && (
        <div className="video-hover-preview-loading">
          <span className="video-hover-preview-icon" aria-hidden="true">
            <Play size={18} />
          </span>
          <span className="video-hover-preview-pulse">Loading thumbnail…</span>
        </div>
      )}
    </div>
  );
}
