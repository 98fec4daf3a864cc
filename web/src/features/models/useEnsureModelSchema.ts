// The view side of schema import: a counter that grows after each import this view
// started has landed, a reason for the view to resolve its config again.
import { useEffect, useRef, useState } from "react";
import { modelCacheKey, type ModelRef } from "../../core/models";
import { useSettingsStore } from "../settings";
import { SchemaImportTrigger } from "./schemaImportTrigger";

export function useEnsureModelSchema(ref: ModelRef | undefined): number {
  const [counter, setCounter] = useState(0);
  const trigger = useRef<SchemaImportTrigger | null>(null);
  const falApiKey = useSettingsStore((s) => s.falApiKey);
  const replicateApiKey = useSettingsStore((s) => s.replicateApiKey);
  const cacheKey = ref ? modelCacheKey(ref) : undefined;

  useEffect(() => {
    const current = new SchemaImportTrigger(() => setCounter((n) => n + 1));
    trigger.current = current;
    return () => current.dispose();
  }, []);

  useEffect(() => {
    if (ref) trigger.current?.run(ref, { falApiKey, replicateApiKey });
    // The reference is compared by its cache key, not by object identity.
  }, [cacheKey, falApiKey, replicateApiKey]);

  return counter;
}
