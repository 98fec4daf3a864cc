// The icon of each node kind, shared by the palette and the add-node menu.
import { FileUp, Globe, Music, Sparkles, Type, Video, type LucideIcon } from "lucide-react";
import type { NodeKind } from "../../core/graph";

export const NodeKindIcons: Record<NodeKind, LucideIcon> = {
  ImageNode: Sparkles,
  VideoNode: Video,
  TextNode: Type,
  AudioNode: Music,
  MediaUploadNode: FileUp,
};

export const ImportIcon = Globe;
