// The shapes every part of the page uses to name a model and describe what a node needs to run it.

export type ModelProvider = "fal" | "replicate";

/** A model on one of the two services: provider form (has `provider`). */
export interface ProviderModelRef {
  provider: ModelProvider;
  /** fal.ai: the endpoint id; Replicate: owner "/" name. */
  id: string;
  /** Replicate only. */
  version?: string;
}

/** A Replicate model by owner and name. */
export interface ReplicateOwnerRef {
  owner: string;
  name: string;
  version: string;
}

export type ModelRef = ProviderModelRef | ReplicateOwnerRef;

export type OutputType = "image" | "video" | "text" | "audio";

/** "media" fits every type. */
export type PortType = "text" | "image" | "images" | "video" | "audio" | "media";

export interface PortSpec {
  key: string;
  label: string;
  type: PortType;
  /** The port takes a list. */
  array?: boolean;
  /** Shown with "*"; a run does not enforce it. */
  required?: boolean;
}

export interface ParameterOption {
  /** Sent unchanged, so its exact type matters ("5" is not 5). */
  value: string | number;
  label: string;
}

export type ParameterValue = string | number | boolean;

export interface ParameterSpec {
  key: string;
  label: string;
  type: "enum" | "boolean" | "number" | "text";
  options?: ParameterOption[];
  /** Shown as the initial choice or a placeholder; never sent. */
  defaultValue?: ParameterValue;
  min?: number;
  max?: number;
  step?: number;
}

export type InputValue = string | number | boolean | unknown[] | Record<string, unknown> | null;
export type ModelInputs = Record<string, unknown>;

export interface SizeOption {
  value: string;
  label: string;
  group: string;
  /** Input key to value; null removes the key. */
  patch: Record<string, unknown>;
}

export interface SizeSpec {
  label: string;
  options: SizeOption[];
}

export interface ModelConfig {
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
  size?: SizeSpec;
  /** Inputs of an imported schema left out, beyond the number taken in. */
  omittedInputs?: number;
}

/** One entry of a node's model menu. */
export interface ModelChoice {
  label: string;
  model: ModelRef;
  size?: SizeSpec;
  previewAspectRatioKey?: string;
}
