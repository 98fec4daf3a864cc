// Catalogue types the services build and read.
export type ModelProvider = "fal" | "replicate";
export type ProviderModelRef = { provider: ModelProvider; id: string; version?: string };
export type ReplicateOwnerRef = { owner: string; name: string; version: string };
export type ModelRef = ProviderModelRef | ReplicateOwnerRef;
export type OutputType = "image" | "video" | "text" | "audio";
export type PortType = "text" | "image" | "images" | "video" | "audio" | "media";
export type PortSpec = { key: string; label: string; type: PortType; array?: boolean; required?: boolean };
export type ParameterOption = { value: string | number; label: string };
export type ParameterSpec = {
  key: string;
  label: string;
  type: "enum" | "boolean" | "number" | "text";
  options?: ParameterOption[];
  defaultValue?: unknown;
  min?: number;
  max?: number;
  step?: number;
};
export type ModelConfig = {
  id: string;
  label: string;
  model: ModelRef;
  outputType: OutputType;
  promptKey: string;
  ports: PortSpec[];
  parameters: ParameterSpec[];
  editEndpoint?: string;
  videoEndpoint?: string;
  routerModel?: string;
  visionEndpoint?: string;
  audioEndpoint?: string;
  previewAspectRatioKey?: string;
};
