// The dialog in which the user searches the service's model list and picks an endpoint for a
// node. Choosing a model imports its schema first, so the node gets its ports at once.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { Box, Loader2, Search } from "lucide-react";
import { LightModalDialog, useShownWithAnswer } from "../../ui";
import { resolveModelConfig, type ModelRef } from "../../core/models";
import { useSettingsStore } from "../settings";
import type { ModelSearchEntry } from "../runs";
import { searchFalModels } from "./modelSearch";
import { importFalModel } from "./schemaImporters";
import type { SearchCall } from "./browserSearch";
import { BrowserKinds, chipsFor, NO_KIND_INFO, type ModelBrowserKind } from "./modelBrowserRules";
import { ModelThumbnail } from "./ModelThumbnail";
import { useModelSearch } from "./useModelSearch";
import "./ModelBrowser.css";

/** How long the dialog waits for the first answer before it shows its spinner. */
const SPINNER_AFTER_MS = 100;

export interface ModelBrowserProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onSelect(ref: ModelRef): void;
  kind?: ModelBrowserKind;
  /** Called as the dialog is first drawn open, before that frame is painted. */
  onShown?(): void;
}

export function ModelBrowser({ open, onOpenChange, onSelect, kind, onShown }: ModelBrowserProps) {
  const falApiKey = useSettingsStore((s) => s.falApiKey);
  const info = kind ? BrowserKinds[kind] : NO_KIND_INFO;
  const [query, setQuery] = useState("");
  const [chip, setChip] = useState<string | undefined>(undefined);
  const [loadingEndpoint, setLoadingEndpoint] = useState<string | null>(null);
  const searchRef = useRef<HTMLInputElement>(null);

  // Every opening (or change of kind) starts afresh; the field takes the focus shortly after.
  useEffect(() => {
    setQuery("");
    setChip(undefined);
    setLoadingEndpoint(null);
    if (!open) return;
    const timer = window.setTimeout(() => searchRef.current?.focus(), 100);
    return () => window.clearTimeout(timer);
  }, [open, kind]);

  const call = useMemo<SearchCall<ModelSearchEntry> | null>(
    () => (falApiKey ? (request) => searchFalModels(falApiKey, request) : null),
    [falApiKey],
  );
  const search = useModelSearch(call, { open, kind, query, chip });
  // The answer's own frame is a paint of the whole window; a spinner drawn before it, when the
  // answer comes a frame late, costs a second one. Within 100 ms the press still feels answered.
  const shown = useShownWithAnswer(open, !call || search.searched || search.error !== null, SPINNER_AFTER_MS);
  const onShownRef = useRef(onShown);
  onShownRef.current = onShown;
  useLayoutEffect(() => {
    if (shown) onShownRef.current?.();
  }, [shown]);

  const choose = useCallback(
    async (entry: ModelSearchEntry) => {
      const ref: ModelRef = { provider: "fal", id: entry.endpoint_id };
      if (!resolveModelConfig(ref) && falApiKey) {
        setLoadingEndpoint(entry.endpoint_id);
        try {
          await importFalModel(falApiKey, entry.endpoint_id);
        } catch (failure) {
          console.warn("Failed to fetch Fal model schema:", failure);
        }
        setLoadingEndpoint(null);
      }
      onSelect(ref);
      onOpenChange(false);
    },
    [falApiKey, onSelect, onOpenChange],
  );

  const chips = chipsFor(kind);
  return (
    <LightModalDialog open={shown} onOpenChange={onOpenChange} label={info.title} className="model-browser" showCloseButton={!!falApiKey}>
      {!falApiKey ? (
        <div className="model-browser-nokey">
          <p>Set your Fal.ai API key in Settings to browse models.</p>
          <button type="button" className="btn btn-outline" onClick={() => onOpenChange(false)}>
            Close
          </button>
        </div>
      ) : (
        <>
          <header className="model-browser-header">
            <label className="model-browser-search">
              <Search size={16} aria-hidden="true" />
              <input
                ref={searchRef}
                type="search"
                value={query}
                placeholder={info.placeholder}
                aria-label={info.placeholder}
                spellCheck={false}
                autoComplete="off"
                onChange={(event) => setQuery(event.target.value)}
              />
            </label>
          </header>
          {chips.length > 0 && (
            <div className="model-browser-chips" role="group" aria-label="Categories">
              {chips.map((c) => (
                <button
                  key={c.category}
                  type="button"
                  className={`model-browser-chip${chip === c.category ? " is-active" : ""}`}
                  aria-pressed={chip === c.category}
                  onClick={() => setChip(chip === c.category ? undefined : c.category)}
                >
                  {c.label}
                </button>
              ))}
            </div>
          )}
          <div className="model-browser-body">
            {search.loading && search.models.length === 0 ? (
              <div className="model-browser-state" role="status">
                <Loader2 size={20} className="browser-spin" aria-hidden="true" />
                Loading models…
              </div>
            ) : search.error ? (
              <div className="model-browser-state model-browser-error" role="alert">
                {search.error}
              </div>
            ) : search.searched && search.models.length === 0 ? (
              <div className="model-browser-state">
                <p className="model-browser-empty-title">No models found</p>
                <p>Try a different search term</p>
              </div>
            ) : (
              <>
                <div className="model-browser-grid">
                  {search.models.map((entry) => {
                    const busy = loadingEndpoint !== null;
                    const mine = loadingEndpoint === entry.endpoint_id;
                    return (
                      <button
                        key={entry.endpoint_id}
                        type="button"
                        className={`model-card${busy && !mine ? " is-dimmed" : ""}`}
                        disabled={busy}
                        onClick={() => void choose(entry)}
                      >
                        {entry.metadata?.thumbnail_url ? (
                          <ModelThumbnail src={entry.metadata.thumbnail_url} />
                        ) : (
                          <div className="model-thumb model-thumb-empty" aria-hidden="true">
                            <Box size={24} />
                          </div>
                        )}
                        <span className="model-card-title">{entry.endpoint_id}</span>
                        {entry.metadata?.description && <span className="model-card-description">{entry.metadata.description}</span>}
                        {entry.metadata?.category && <span className="model-card-badge">{entry.metadata.category}</span>}
                        {mine && (
                          <span className="model-card-loading" role="status">
                            <Loader2 size={14} className="browser-spin" aria-hidden="true" />
                            Loading schema…
                          </span>
                        )}
                      </button>
                    );
                  })}
                </div>
                {search.hasMore && !search.loading && (
                  <button type="button" className="btn btn-outline model-browser-more" onClick={search.loadMore}>
                    Load more
                  </button>
                )}
              </>
            )}
          </div>
        </>
      )}
    </LightModalDialog>
  );
}
