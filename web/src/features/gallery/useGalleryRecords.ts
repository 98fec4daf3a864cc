// The gallery's loading: the newest 60 records, or those matching the search text. Loads may
// overlap (opening, typing, saved-generation notices); only the latest one started may write
// its result, so an older query's answer never covers a newer one.
import { useCallback, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { listGenerations, searchGenerations, deleteGeneration, type GenerationRecord } from "./generations";

export const GALLERY_LIMIT = 60;

export interface GalleryRecords {
  records: GenerationRecord[];
  loading: boolean;
  firstLoadDone: boolean;
  load(text: string): Promise<void>;
  remove(record: GenerationRecord): Promise<void>;
}

export function useGalleryRecords(): GalleryRecords {
  const [records, setRecords] = useState<GenerationRecord[]>([]);
  const [loading, setLoading] = useState(false);
  const [firstLoadDone, setFirstLoadDone] = useState(false);
  const latest = useRef(0);

  const load = useCallback(async (text: string) => {
    const round = ++latest.current;
    setLoading(true);
    let found: GenerationRecord[] | undefined;
    try {
      found = text ? await searchGenerations(text, GALLERY_LIMIT, 0) : await listGenerations(GALLERY_LIMIT, 0);
    } catch (error) {
      console.warn("[gallery] Failed to fetch generations:", error);
    }
    if (round !== latest.current) {
      setFirstLoadDone(true);
      return;
    }
    if (found) console.log(`[gallery] Fetched ${found.length} records`, found.slice(0, 3));
    // The answer is drawn at once rather than after the next frame: while the panel slides in,
    // frames follow each other and the tiles would wait behind one.
    flushSync(() => {
      if (found) setRecords(found);
      setLoading(false);
      setFirstLoadDone(true);
    });
  }, []);

  const remove = useCallback(async (record: GenerationRecord) => {
    try {
      await deleteGeneration(record.id);
      setRecords((current) => current.filter((r) => r.id !== record.id));
    } catch (error) {
      console.warn("[gallery] Failed to delete generation:", error);
    }
  }, []);

  return { records, loading, firstLoadDone, load, remove };
}
