import type { ViewMap, ViewName } from "./api/endpoints";
import { useQuery } from "./useQuery";

export { markFirstViewLoaded, useFirstViewLoaded } from "./useQuery";

/** A screen's view model, read again whenever the document's revision moves. */
export function useView<V extends ViewName>(screen: V, params: ViewMap[V]["params"]): ViewMap[V]["model"] | null {
  return useQuery(screen, params, { follow: true }).data;
}
