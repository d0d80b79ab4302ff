// The Catégories card's view and commands, added to the page's endpoint map
// (the host's side is src/host/routes_analysis.cpp).

import type { ViewParams } from "../../../api/views.gen";

export interface CategoryRow {
  id: string;
  name: string;
  /** "Dépense", "Recette" or "Dépense ou recette". */
  type: string;
  active: boolean;
}

/** A header row and the categories filed under it, in document order. */
export interface CategoryGroup {
  headerId: string;
  name: string;
  rows: CategoryRow[];
}

/** `categoriesCard`: the card's rows, and the headers the form offers. */
export interface CategoriesCardView {
  revision: number;
  /** Every header in order (with or without rows), then "Autres" for categories under no listed header. */
  groups: CategoryGroup[];
  /** The form's choices, with the type a category filed there takes. */
  headers: { id: string; name: string; typeLabel: string }[];
}

declare module "../../../api/endpoints" {
  interface ViewMap {
    categoriesCard: { params: ViewParams["categoriesCard"]; model: CategoriesCardView };
  }
}
