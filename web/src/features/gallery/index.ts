export { notifyGenerationSaved, onGenerationSaved } from "./generationEvents";
export {
  CREATE_GENERATIONS,
  deleteGeneration,
  insertGeneration,
  listGenerations,
  openGenerationsDatabase,
  searchGenerations,
  type GenerationRecord,
} from "./generations";
