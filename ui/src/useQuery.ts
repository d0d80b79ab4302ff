import { useEffect, useRef, useState } from "preact/hooks";
import { api, onViewsStale, viewKey } from "./api/client";
import type { ViewMap, ViewName } from "./api/endpoints";
import { clearUnreadDialog, clearViewFailure, reportViewFailure } from "./api/failures";

/** What a query holds while it is drawn. */
export interface Query<M> {
  /** The last model read (kept while the next one is read), or null. */
  data: M | null;
  /** No answer has come yet for the present parameters. */
  loading: boolean;
  /** The read for the present parameters failed. */
  error: boolean;
  /** Reads the view again. */
  retry: () => void;
}

export interface QueryOptions {
  /**
   * A view shown on the page: read again whenever the document's revision
   * moves (a command's answer may carry its new model), its failure shown in
   * the shell with a retry, and its first answer lets the page be drawn.
   * Without it, the view is read once for each value of its parameters.
   */
  follow?: boolean;
  /** Runs when a read fails. */
  onError?: () => void;
}

interface Answer<M> {
  data: M | null;
  /** The parameters' key of the last answer, null before any. */
  answered: string | null;
  failed: boolean;
}

const nothing: Answer<never> = { data: null, answered: null, failed: false };

// Until the first view of the page is read, nothing is drawn.
type ReadyListener = () => void;
let firstViewLoaded = false;
const readyListeners = new Set<ReadyListener>();

export function markFirstViewLoaded(): void {
  if (firstViewLoaded) return;
  firstViewLoaded = true;
  for (const listener of [...readyListeners]) listener();
}

export function useFirstViewLoaded(): boolean {
  const [loaded, setLoaded] = useState(firstViewLoaded);
  useEffect(() => {
    if (firstViewLoaded) {
      setLoaded(true);
      return undefined;
    }
    const listener = () => setLoaded(true);
    readyListeners.add(listener);
    return () => {
      readyListeners.delete(listener);
    };
  }, []);
  return loaded;
}

/**
 * Reads a view of the host, again when its parameters change; with
 * `follow`, also whenever the document's revision moves. Null parameters read
 * nothing. A slower, older read never replaces a newer one. Loading is told
 * from the answers themselves, so that reading again draws nothing more.
 */
export function useQuery<V extends ViewName>(
  screen: V,
  params: ViewMap[V]["params"] | null,
  { follow = false, onError }: QueryOptions = {},
): Query<ViewMap[V]["model"]> {
  type Model = ViewMap[V]["model"];
  const [answer, setAnswer] = useState<Answer<Model>>(nothing);
  const paramsKey = params === null ? null : JSON.stringify(params);
  const errorRef = useRef(onError);
  errorRef.current = onError;
  const readRef = useRef<(() => void) | null>(null);

  useEffect(() => {
    if (paramsKey === null) {
      readRef.current = null;
      setAnswer(nothing);
      return undefined;
    }
    const key = paramsKey;
    const parsed = () => JSON.parse(key) as ViewMap[V]["params"];
    let live = true;
    let generation = 0;
    const read = () => {
      const mine = ++generation;
      api
        .view(screen, parsed())
        .then((next) => {
          if (!live || mine !== generation) return;
          setAnswer({ data: next, answered: key, failed: false });
          if (errorRef.current) clearUnreadDialog();
          if (follow) {
            markFirstViewLoaded();
            clearViewFailure(read);
          }
        })
        .catch(() => {
          if (!live || mine !== generation) return;
          setAnswer((current) => ({ data: current.data, answered: key, failed: true }));
          // The shell says so, with a retry; the page is shown rather than
          // left blank when this was its first view.
          if (follow) {
            reportViewFailure(read);
            markFirstViewLoaded();
          }
          errorRef.current?.();
        });
    };
    readRef.current = read;
    read();
    if (!follow) {
      return () => {
        live = false;
      };
    }
    // A command's answer may carry this view's model of the new revision.
    const unsubscribe = onViewsStale(
      (model) => {
        if (model === undefined) {
          read();
          return;
        }
        ++generation;
        if (live) setAnswer({ data: model as Model, answered: key, failed: false });
      },
      viewKey(screen, parsed() as Record<string, string>),
    );
    return () => {
      live = false;
      unsubscribe();
      clearViewFailure(read);
    };
  }, [screen, paramsKey, follow]);

  const answered = paramsKey !== null && answer.answered === paramsKey;
  return {
    data: paramsKey === null ? null : answer.data,
    loading: paramsKey !== null && !answered,
    error: answered && answer.failed,
    retry: () => readRef.current?.(),
  };
}
