// What differs between the four generation nodes' frames.
import { Image, Music, Type, Video, type LucideIcon } from "lucide-react";
import { NodeColors, withAlpha } from "../colors";

export type ModelBrowserKind = "image" | "video" | "text" | "audio";

export interface KindSettings {
  /** Selected border and output ring. */
  color: string;
  /** Header icon. */
  lightColor: string;
  Icon: LucideIcon;
  checkerboard: boolean;
  progressFill: string;
  promptArea: "always" | "whenPromptPort";
  errorLine: "wrapped" | "cut";
  browserKind: ModelBrowserKind;
  focusRing: string;
}

const primary = "var(--color-primary)";

export const ImageKindSettings: KindSettings = {
  color: NodeColors.violet,
  lightColor: NodeColors.lightViolet,
  Icon: Image,
  checkerboard: true,
  progressFill: primary,
  promptArea: "whenPromptPort",
  errorLine: "cut",
  browserKind: "image",
  focusRing: withAlpha(NodeColors.violet, 50),
};

export const VideoKindSettings: KindSettings = {
  color: NodeColors.emerald,
  lightColor: NodeColors.lightEmerald,
  Icon: Video,
  checkerboard: true,
  progressFill: primary,
  promptArea: "always",
  errorLine: "wrapped",
  browserKind: "video",
  focusRing: withAlpha(NodeColors.violet, 50),
};

export const TextKindSettings: KindSettings = {
  color: NodeColors.blue,
  lightColor: NodeColors.lightBlue,
  Icon: Type,
  checkerboard: false,
  progressFill: primary,
  promptArea: "always",
  errorLine: "wrapped",
  browserKind: "text",
  focusRing: withAlpha(NodeColors.violet, 50),
};

export const AudioKindSettings: KindSettings = {
  color: NodeColors.orange,
  lightColor: NodeColors.lightOrange,
  Icon: Music,
  checkerboard: false,
  progressFill: NodeColors.orange,
  promptArea: "whenPromptPort",
  errorLine: "cut",
  browserKind: "audio",
  focusRing: withAlpha(NodeColors.orange, 50),
};
