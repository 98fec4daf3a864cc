// Reading OpenAPI 3.0 documents as the model services publish them: schema
// references, property types, and where a model's input and output schemas live.
import { isRecord } from "../isRecord";

export type Schema = Record<string, unknown>;
export type SchemaFlavour = "fal" | "replicate";

export type ResolvedType = { type: string; enumValues?: unknown[]; format?: string };

export type SchemaIo = {
  input: { properties: [string, Schema][]; required: string[]; orderKeys?: string[] };
  output?: Schema;
};

const REF_PREFIX = "#/components/schemas/";

/** Property names that would reach an object's prototype when used as a key later on. */
const UNSAFE_KEYS = new Set(["__proto__", "constructor", "prototype"]);

export const isSchema: (value: unknown) => value is Schema = isRecord;

/** An own member of a parsed JSON object, never one inherited from its prototype. */
export function member(value: unknown, key: string): unknown {
  return isSchema(value) && Object.hasOwn(value, key) ? value[key] : undefined;
}

function schemaMember(value: unknown, key: string): Schema | undefined {
  const found = member(value, key);
  return isSchema(found) ? found : undefined;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function componentSchemas(doc: unknown): Schema {
  return schemaMember(schemaMember(doc, "components"), "schemas") ?? {};
}

/** The schema a "$ref" of the form #/components/schemas/<name> names in the same document. */
export function resolveRef(doc: unknown, ref: unknown): Schema | undefined {
  if (typeof ref !== "string" || !ref.startsWith(REF_PREFIX)) return undefined;
  return schemaMember(componentSchemas(doc), ref.slice(REF_PREFIX.length));
}

function nonEmptyEnum(schema: Schema | undefined): unknown[] | undefined {
  const values = member(schema, "enum");
  return Array.isArray(values) && values.length > 0 ? values : undefined;
}

function typeFromAllOf(members: unknown[], doc: unknown): ResolvedType | undefined {
  for (const item of members) {
    const target = resolveRef(doc, member(item, "$ref"));
    if (!target) continue;
    const values = nonEmptyEnum(target);
    if (values) return { type: text(target.type) ?? "string", enumValues: values };
    const type = text(target.type);
    if (type) return { type };
  }
  const withDefault = members.find((item) => isSchema(item) && Object.hasOwn(item, "default"));
  if (withDefault) return { type: typeof member(withDefault, "default") === "number" ? "number" : "string" };
  return undefined;
}

function typeFromFalAnyOf(members: unknown[], doc: unknown): ResolvedType | undefined {
  for (const item of members) {
    const values = nonEmptyEnum(isSchema(item) ? item : undefined);
    if (member(item, "type") === "string" && values) return { type: "string", enumValues: values };
    const target = resolveRef(doc, member(item, "$ref"));
    const targetValues = nonEmptyEnum(target);
    if (target && targetValues) return { type: text(target.type) ?? "string", enumValues: targetValues };
  }
  for (const item of members) {
    const type = text(member(item, "type"));
    if (type && type !== "null" && type !== "object") return { type, format: text(member(item, "format")) };
  }
  for (const item of members) {
    const targetType = text(member(resolveRef(doc, member(item, "$ref")), "type"));
    if (targetType) return { type: targetType };
    const type = text(member(item, "type"));
    if (type && type !== "null") return { type };
  }
  return undefined;
}

function typeFromReplicateAnyOf(members: unknown[], doc: unknown): ResolvedType | undefined {
  for (const item of members) {
    if (member(item, "$ref") !== undefined) {
      const target = resolveRef(doc, member(item, "$ref"));
      const values = nonEmptyEnum(target);
      if (target && values) return { type: text(target.type) ?? "string", enumValues: values };
      const targetType = text(member(target, "type"));
      if (targetType) return { type: targetType };
      continue;
    }
    const type = text(member(item, "type"));
    if (type && type !== "null") return { type };
  }
  return undefined;
}

/** A property's type, enum values and format, following references, allOf and anyOf. */
export function resolveSchemaType(property: Schema, doc: unknown, flavour: SchemaFlavour): ResolvedType {
  const type = text(property.type);
  if (type) {
    const values = member(property, "enum");
    return { type, enumValues: Array.isArray(values) ? values : undefined, format: text(property.format) };
  }
  const allOf = member(property, "allOf");
  if (Array.isArray(allOf)) {
    const resolved = typeFromAllOf(allOf, doc);
    if (resolved) return resolved;
  }
  const anyOf = member(property, "anyOf");
  if (Array.isArray(anyOf)) {
    const resolved = flavour === "fal" ? typeFromFalAnyOf(anyOf, doc) : typeFromReplicateAnyOf(anyOf, doc);
    if (resolved) return resolved;
  }
  return { type: "string" };
}

function safeProperties(schema: Schema | undefined): [string, Schema][] {
  const properties = schemaMember(schema, "properties");
  if (!properties) return [];
  return Object.entries(properties).filter(
    (entry): entry is [string, Schema] => !UNSAFE_KEYS.has(entry[0]) && isSchema(entry[1]),
  );
}

function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

function inputFrom(schema: Schema, withOrder: boolean): SchemaIo["input"] {
  const orderKeys = member(schema, "x-fal-order-properties");
  return {
    properties: safeProperties(schema),
    required: textList(member(schema, "required")),
    orderKeys: withOrder && Array.isArray(orderKeys) ? textList(orderKeys) : undefined,
  };
}

function jsonBodySchemaRef(operation: unknown, ...path: string[]): unknown {
  let node: unknown = operation;
  for (const key of path) node = member(node, key);
  return member(member(member(member(node, "content"), "application/json"), "schema"), "$ref");
}

/** The input and output schemas of a fal.ai model's document. */
export function findSchemaIo(doc: unknown): SchemaIo {
  const schemas = componentSchemas(doc);
  const namedInput = schemaMember(schemas, "Input");
  let input = namedInput && schemaMember(namedInput, "properties") ? inputFrom(namedInput, true) : undefined;
  const namedOutput = schemaMember(schemas, "Output");
  let output =
    namedOutput && ["type", "anyOf", "properties"].some((key) => Object.hasOwn(namedOutput, key)) ? namedOutput : undefined;

  if (!input || !output) {
    const paths = schemaMember(doc, "paths") ?? {};
    for (const [path, item] of Object.entries(paths)) {
      if (!input) {
        const target = resolveRef(doc, jsonBodySchemaRef(member(item, "post"), "requestBody"));
        if (target && schemaMember(target, "properties")) input = inputFrom(target, true);
      }
      if (!output && path.includes("/requests/") && !path.includes("/status") && !path.includes("/cancel")) {
        const target = resolveRef(doc, jsonBodySchemaRef(member(member(member(item, "get"), "responses"), "200")));
        if (target) output = target;
      }
      if (input && output) break;
    }
  }
  return { input: input ?? { properties: [], required: [] }, output };
}

/** The Input and Output schemas of a Replicate model version's document. */
export function findReplicateSchemaIo(doc: unknown): SchemaIo {
  const schemas = componentSchemas(doc);
  const input = schemaMember(schemas, "Input");
  return {
    input: input ? inputFrom(input, false) : { properties: [], required: [] },
    output: schemaMember(schemas, "Output"),
  };
}
