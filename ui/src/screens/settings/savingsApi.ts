// The savings ceilings card's view and commands (the host's side is
// src/host/routes_savings.cpp).

import type { ViewParams } from "../../api/views.gen";

/** One product's line: its key, label and the field's text ("22 950,00", "" without a ceiling). */
export interface CeilingLineView {
  key: string;
  label: string;
  text: string;
}

export interface SavingsCeilingsView {
  revision: number;
  title: string;
  lead: string;
  products: CeilingLineView[];
  /** "Actualisé le 15/03/2026." or the built-in values' date. */
  dateLine: string;
  refreshText: string;
  failedText: string;
}

declare module "../../api/endpoints" {
  interface ViewMap {
    savingsCeilings: { params: ViewParams["savingsCeilings"]; model: SavingsCeilingsView };
  }
  interface CommandMap {
    /** Downloads the official page and stores its five ceilings; a failure answers code "refreshFailed" (or "refreshRunning"). */
    refreshCeilings: { args: Record<string, never>; answer: ChangeAnswer };
  }
}
