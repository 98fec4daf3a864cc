// Changing a node's model: the old model's size inputs go, the new one's first size option
// applies, every other input stays, and edges into ports the new model lacks are removed.
import type { GenerationNodeData, NodeDataPatch } from "../../../core/graph";
import {
  applyInputPatch,
  findCuratedModel,
  ModelChoicesByKind,
  parseModelSelectValue,
  resolveModelConfig,
  sizePatchKeys,
  type ModelConfig,
  type ModelInputs,
  type ModelRef,
} from "../../../core/models";

export interface ModelSwitchPlan {
  model: ModelRef;
  inputs: ModelInputs;
  /** Target handles of the node that the new model has no port for. */
  lostHandles: string[];
}

const handlesOf = (config: ModelConfig | undefined) => (config?.ports ?? []).map((p) => `port:${p.key}`);

export function planModelSwitch(
  data: GenerationNodeData,
  value: string,
  resolve: (ref: ModelRef) => ModelConfig | undefined = (ref) => resolveModelConfig(ref),
): ModelSwitchPlan | undefined {
  const model = parseModelSelectValue(value);
  if (!model) return undefined;
  const choices = ModelChoicesByKind[data.kind];
  const oldChoice = findCuratedModel(choices, data.model);
  const newChoice = findCuratedModel(choices, model);

  let inputs: ModelInputs = { ...(data.inputs ?? {}) };
  const removal = Object.fromEntries(sizePatchKeys(oldChoice?.size).map((key) => [key, null]));
  inputs = applyInputPatch(inputs, removal);
  const firstSize = newChoice?.size?.options[0];
  if (firstSize) inputs = applyInputPatch(inputs, firstSize.patch);

  const kept = new Set(handlesOf(resolve(model)));
  const lostHandles = handlesOf(resolve(data.model)).filter((h) => !kept.has(h));
  return { model, inputs, lostHandles };
}

export interface ModelSwitchStore {
  updateNode(nodeId: string, patch: NodeDataPatch): void;
  removeEdgesForHandles(nodeId: string, handles: readonly string[]): void;
}

/** Applies a model change to the store; `extra` joins the same update (the Audio node clears its voice). */
export function switchNodeModel(
  store: ModelSwitchStore,
  nodeId: string,
  data: GenerationNodeData,
  value: string,
  extra: NodeDataPatch = {},
): void {
  const plan = planModelSwitch(data, value);
  if (!plan) return;
  if (plan.lostHandles.length > 0) store.removeEdgesForHandles(nodeId, plan.lostHandles);
  store.updateNode(nodeId, { ...extra, model: plan.model, inputs: plan.inputs });
}
