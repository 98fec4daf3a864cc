export type FakeModelEntry = {
  endpoint_id: string;
  metadata: { display_name: string; category: string; description: string; status: string; tags: string[] };
  openapi: Record<string, unknown>;
};
export function defaultCatalog(): FakeModelEntry[];
export function replicateModel(owner: string, name: string): Record<string, unknown> | undefined;
