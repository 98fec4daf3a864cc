// What a gallery drop on the canvas becomes: the node's media kind and MIME type. The
// drop's payload itself is the gallery's to read (readGenerationPayload in features/gallery).
import { savedGenerationMimeType } from "../../core/mediaFiles";

export type DropMediaKind = "image" | "video" | "audio";

export const dropMediaKind = (mediaType: string): DropMediaKind =>
  mediaType === "video" ? "video" : mediaType === "audio" ? "audio" : "image";

export function dropMimeType(filePath: string, kind: DropMediaKind): string {
  const dot = filePath.lastIndexOf(".");
  const extension = dot < 0 ? "" : filePath.slice(dot + 1).toLowerCase();
  return savedGenerationMimeType(extension) ?? (kind === "video" ? "video/mp4" : kind === "audio" ? "audio/mpeg" : "image/png");
}
