export { fetchFalModel, searchFalModels, type FalModelSearchOptions } from "./modelSearch";
export { falCacheKey, importFalModel, importFalModelWithEdit, importReplicateModel, replicateCacheKey } from "./schemaImporters";
export { SchemaImportTrigger, type SchemaKeys } from "./schemaImportTrigger";
export { useEnsureModelSchema } from "./useEnsureModelSchema";
export { ModelsPage } from "./ModelsPage";
export { ModelBrowser, type ModelBrowserProps } from "./ModelBrowser";
export { type ModelBrowserKind, thumbnailUrl } from "./modelBrowserRules";
