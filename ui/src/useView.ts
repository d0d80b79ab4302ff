import { useEffect, useState } from "preact/hooks";
import { api, onViewsStale, viewKey } from "./api/client";
import type { ViewMap, ViewName } from "./api/endpoints";
import { clearViewFailure, reportViewFailure } from "./api/failures";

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

/** A screen's view model, read again whenever the document's revision moves. */
export function useView<V extends ViewName>(screen: V, params: ViewMap[V]["params"]): ViewMap[V]["model"] | null {
  const [model, setModel] = useState<ViewMap[V]["model"] | null>(null);
  const paramsKey = JSON.stringify(params);
  useEffect(() => {
    let live = true;
    let generation = 0;
    const read = () => {
      const mine = ++generation;
      api
        .view(screen, JSON.parse(paramsKey) as ViewMap[V]["params"])
        .then((next) => {
          // A slower, older read never replaces a newer one.
          if (live && mine === generation) {
            setModel(next);
            markFirstViewLoaded();
            clearViewFailure(read);
          }
        })
        .catch(() => {
          // The shell says so, with a retry; the page is shown rather than
          // left blank when this was its first view.
          if (!live || mine !== generation) return;
          reportViewFailure(read);
          markFirstViewLoaded();
        });
    };
    read();
    // A command's answer may carry this view's model of the new revision.
    const unsubscribe = onViewsStale(
      (model) => {
        if (model === undefined) {
          read();
          return;
        }
        ++generation;
        if (live) setModel(model as ViewMap[V]["model"]);
      },
      viewKey(screen, JSON.parse(paramsKey) as Record<string, string>),
    );
    return () => {
      live = false;
      unsubscribe();
      clearViewFailure(read);
    };
  }, [screen, paramsKey]);
  return model;
}
