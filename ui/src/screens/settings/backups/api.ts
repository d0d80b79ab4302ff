// The Sauvegardes card's view and command, added to the page's endpoint map
// (the host's side is src/host/routes_backups.cpp).

import type { ViewParams } from "../../../api/views.gen";

/** One backup of the current document, as the host formats it. */
export interface BackupRowView {
  /** The backup's name, which the restore command takes. */
  name: string;
  /** "5 mars 2026". */
  date: string;
  /** "14:07". */
  time: string;
  /** "1 234 opérations"; empty when the copy does not read as a document. */
  operations: string;
  /** "2,4 Mo". */
  size: string;
  readable: boolean;
  /** Taken just before another file or a backup replaced the document. */
  before: boolean;
}

/** `backups`: the current document's backups, newest first. */
export interface BackupsView {
  revision: number;
  backups: BackupRowView[];
  /** The linked file's name, whose backups these are; null for the document kept by the application. */
  document: string | null;
}

declare module "../../../api/endpoints" {
  interface ViewMap {
    backups: { params: ViewParams["backups"]; model: BackupsView };
  }
  interface CommandMap {
    restoreBackup: { args: { name: string }; answer: ChangeAnswer };
  }
}
