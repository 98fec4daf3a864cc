export * from "./types";
export * from "./curatedCatalog";
export * from "./modelRef";
export * from "./modelConfig";
export * from "./dynamicConfigCache";
export * from "./providerIcons";
export * from "./defaultModels";
