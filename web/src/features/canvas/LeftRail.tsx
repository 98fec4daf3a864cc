// The vertical pill at the left edge: the node palette, the gallery and the settings.
import { memo } from "react";
import { Images, Plus, Settings } from "lucide-react";
import { PALETTE_TOGGLE_ATTRIBUTE } from "./NodePalette";

export interface LeftRailProps {
  nodesPanelOpen: boolean;
  onToggleNodesPanel(): void;
  onToggleGallery(): void;
  onOpenSettings(): void;
}

export const LeftRail = memo(function LeftRail({ nodesPanelOpen, onToggleNodesPanel, onToggleGallery, onOpenSettings }: LeftRailProps) {
  return (
    <nav className="left-rail" aria-label="Canvas panels">
      <button
        type="button"
        title="Add Node"
        aria-label="Add Node"
        aria-expanded={nodesPanelOpen}
        className={`rail-button${nodesPanelOpen ? " open" : ""}`}
        {...{ [PALETTE_TOGGLE_ATTRIBUTE]: "" }}
        onClick={onToggleNodesPanel}
      >
        <Plus size={18} aria-hidden="true" />
      </button>
      <button type="button" title="Gallery" aria-label="Gallery" className="rail-button" onClick={onToggleGallery}>
        <Images size={18} aria-hidden="true" />
      </button>
      <button type="button" title="Settings" aria-label="Settings" className="rail-button" onClick={onOpenSettings}>
        <Settings size={18} aria-hidden="true" />
      </button>
    </nav>
  );
});
