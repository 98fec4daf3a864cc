// Whether the gallery panel is open. Kept out of the canvas component so that the press on the
// rail redraws the panel alone: the panel's records query then leaves at once, instead of after
// a redraw of the whole canvas.
import { create } from "zustand";

interface GalleryOpenState {
  open: boolean;
  toggle(): void;
  close(): void;
}

export const useGalleryOpenStore = create<GalleryOpenState>((set) => ({
  open: false,
  toggle: () => set((state) => ({ open: !state.open })),
  close: () => set({ open: false }),
}));
