// The browser's search state: a search whenever the query, chip or kind changes (typed text
// after a pause), and "load more". Only the latest search counts: a reply of a replaced search,
// or one that arrives after the dialog closed, is dropped (the request itself runs on).
import { useCallback, useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { ModelSearchEntry } from "../runs";
import { firstPage, nextPage, type SearchCall, type SearchResult } from "./browserSearch";
import { categoriesToAsk, SEARCH_DELAY_MS, type ModelBrowserKind } from "./modelBrowserRules";

export interface ModelSearchState {
  models: ModelSearchEntry[];
  loading: boolean;
  error: string | null;
  hasMore: boolean;
  searched: boolean;
}

const EMPTY: ModelSearchState = { models: [], loading: false, error: null, hasMore: false, searched: false };

function messageOf(failure: unknown): string {
  if (failure instanceof Error && failure.message) return failure.message;
  if (typeof failure === "string" && failure) return failure;
  return "Search failed";
}

export function useModelSearch(
  call: SearchCall<ModelSearchEntry> | null,
  { open, kind, query, chip }: { open: boolean; kind: ModelBrowserKind | undefined; query: string; chip: string | undefined },
): ModelSearchState & { loadMore(): void } {
  const [state, setState] = useState<ModelSearchState>(EMPTY);
  // Bumped by every new search and by closing; a reply whose round is not current is dropped.
  const round = useRef(0);
  const result = useRef<SearchResult<ModelSearchEntry> | null>(null);
  const trimmed = query.trim();
  const categoriesKey = categoriesToAsk(kind, chip).join("|");

  useEffect(() => {
    round.current++;
    result.current = null;
    if (!open || !call) {
      setState(EMPTY);
      return;
    }
    const mine = round.current;
    const search = () => {
      setState((s) => ({ ...s, loading: true, error: null, hasMore: false }));
      firstPage(call, trimmed, categoriesToAsk(kind, chip)).then(
        (found) => {
          if (mine !== round.current) return;
          result.current = found;
          // Drawn at once, not after the next frame: the dialog's fade-in frames come one after
          // another while the first reply is waiting.
          flushSync(() => setState({ models: found.models, loading: false, error: null, hasMore: found.hasMore, searched: true }));
        },
        (failure: unknown) => {
          if (mine !== round.current) return;
          setState({ models: [], loading: false, error: messageOf(failure), hasMore: false, searched: true });
        },
      );
    };
    // Only typed text waits for the pause; opening, a chip or a cleared field asks at once,
    // without waiting behind the frames of the dialog's opening.
    if (!trimmed) {
      search();
      return;
    }
    const timer = window.setTimeout(search, SEARCH_DELAY_MS);
    return () => window.clearTimeout(timer);
    // The categories are compared by their text, not by the list's identity.
  }, [open, call, trimmed, categoriesKey]);

  const loadMore = useCallback(() => {
    const current = result.current;
    if (!call || !current || !current.hasMore) return;
    const mine = round.current;
    setState((s) => ({ ...s, loading: true }));
    nextPage(call, trimmed, current).then(
      (found) => {
        if (mine !== round.current) return;
        result.current = found;
        setState((s) => ({ ...s, models: found.models, loading: false, hasMore: found.hasMore }));
      },
      (failure: unknown) => {
        if (mine !== round.current) return;
        setState({ models: [], loading: false, error: messageOf(failure), hasMore: false, searched: true });
      },
    );
  }, [call, trimmed]);

  return { ...state, loadMore };
}
