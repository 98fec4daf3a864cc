export { notifyGenerationSaved, onGenerationSaved } from "./generationEvents";
export {
  CREATE_GENERATIONS,
  deleteGeneration,
  findSavedGeneration,
  insertGeneration,
  listGenerations,
  openGenerationsDatabase,
  searchGenerations,
  type GenerationRecord,
  type SavedGenerationRef,
} from "./generations";
export { GalleryPanel, type GalleryPanelProps } from "./GalleryPanel";
export {
  GENERATION_DRAG_TYPE,
  GENERATION_TEXT_PREFIX,
  generationDragData,
  readGenerationPayload,
  writeGenerationDrag,
  type GenerationPayload,
} from "./galleryRules";
