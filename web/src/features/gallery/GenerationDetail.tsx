// The detail view of one saved generation: its media, prompt, model, time and file path.
import { Clock, Cpu, FileText, FolderOpen } from "lucide-react";
import { toDisplayUrl, useMediaServerUrl } from "../media";
import type { GenerationRecord } from "./generations";

export interface GenerationDetailProps {
  record: GenerationRecord;
  onReveal(): void;
}

function createdText(time: number): string {
  const date = new Date(time);
  const day = date.toLocaleDateString(undefined, { year: "numeric", month: "short", day: "numeric" });
  const clock = date.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
  return `${day} at ${clock}`;
}

// Pictures come through the asset protocol; video and audio stream from the media server, which
// answers byte ranges as the web view's player needs.
function Media({ record }: { record: GenerationRecord }) {
  const streamed = useMediaServerUrl(record.mediaType === "video" || record.mediaType === "audio" ? record.filePath : null);
  switch (record.mediaType) {
    case "image":
      return <img className="gallery-detail-image" src={toDisplayUrl(record.filePath)} alt={record.prompt || "Generated image"} />;
    case "video":
      return <video className="gallery-detail-video" src={streamed} controls playsInline />;
    case "audio":
      return <audio className="gallery-detail-audio" src={streamed} controls />;
    default:
      return <div className="gallery-detail-text">{record.prompt || "Text output"}</div>;
  }
}

export function GenerationDetail({ record, onReveal }: GenerationDetailProps) {
  return (
    <div className="gallery-detail">
      <div className="gallery-detail-media">
        <Media record={record} />
      </div>
      {record.prompt && (
        <div className="gallery-detail-row">
          <FileText size={14} aria-hidden="true" />
          <div>
            <div className="gallery-detail-label">Prompt</div>
            <div className="gallery-detail-prompt">{record.prompt}</div>
          </div>
        </div>
      )}
      {record.modelId && (
        <div className="gallery-detail-row">
          <Cpu size={14} aria-hidden="true" />
          <div>
            <div className="gallery-detail-label">Model</div>
            <div className="gallery-detail-model">{record.modelId}</div>
          </div>
        </div>
      )}
      <div className="gallery-detail-row">
        <Clock size={14} aria-hidden="true" />
        <div>
          <div className="gallery-detail-label">Created</div>
          <div>{createdText(record.createdAt)}</div>
        </div>
      </div>
      <button type="button" className="gallery-detail-path" title={record.filePath} onClick={onReveal}>
        <FolderOpen size={14} aria-hidden="true" />
        <span>{record.filePath}</span>
      </button>
    </div>
  );
}
