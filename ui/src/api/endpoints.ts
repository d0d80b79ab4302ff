// The page's side of the host's route table (src/host/routes.*). Every request
// the page makes is named here, with the shape of what it sends and receives;
// change this map together with the C++ table. The document commands' types
// are generated from their C++ descriptors (commands.gen.ts), the views'
// parameters from the table of view routes (views.gen.ts), both by
// scripts/generate-contract, and never written here.

import type { DocumentCommandMap } from "./commands.gen";
import type { ViewParams } from "./views.gen";

export type ThemeMode = "light" | "dark" | "system";
export type Platform = "desktop" | "browser";

/** The text catalogue: groups nest to any depth, leaves are texts. */
export interface Catalogue {
  [key: string]: string | Catalogue;
}

export interface BootAnswer {
  texts: Catalogue;
  themeMode: ThemeMode;
  platform: Platform;
  revision: number;
}

export interface RevisionAnswer {
  revision: number;
}

export type FileError = "invalid" | "failed" | "inUse";

export type AccountTypeName = "checking" | "savings" | "investment" | "credit";

/** One choice of a category drop-down: the category id and its text. */
export interface CategoryOption {
  value: string;
  text: string;
}

/** The choices filed under one header (or under "Autres"), as the host groups them. */
export interface CategoryOptionGroup {
  label: string;
  options: CategoryOption[];
}

export type ProgressTone = "credit" | "savings";

/** A progress bar as the host describes it: the share as a whole percentage (0 to 100) and its label ("42 %"). */
export interface ProgressView {
  tone: ProgressTone;
  percent: number;
  label: string;
}

/** What the storage card tells until the user dismisses it. */
export type StorageNoticeKind =
  | "unsavedChangesLost"
  | "fileNotFound"
  | "fileChangedElsewhere"
  | "newerCopyShown"
  | "readOnly"
  | "localStoreFull"
  | "rescueCopyFound"
  | "givenFileNotOpened";

export interface StorageNotice {
  kind: StorageNoticeKind;
  text: string;
}

export interface SettingsView {
  revision: number;
  fileName: string | null;
  fileNameStem: string;
  linkedToFile: boolean;
  fileError: FileError | null;
  notices: StorageNotice[];
  documentHasContent: boolean;
  themeMode: ThemeMode;
}

/** A file dialog that the host opened and waits for (browser mode). */
export interface PendingDialog {
  id: string;
  kind: "open" | "save";
  title: string;
  proposedName: string;
  filterName: string;
  extensions: string[];
  /** The label of the path field, when the host provides one. */
  pathLabel?: string;
}

export interface DialogsAnswer {
  dialog: PendingDialog | null;
}

/** `replace` is the user's word that an existing file may be replaced (save dialogs). */
export type DialogReply = { path: string; replace?: boolean } | { cancelled: true };

export interface CommandSuccess {
  ok: true;
  revision: number;
}

export interface CommandFailure {
  ok: false;
  error: string;
  code: string;
}

/** The shell's undo and redo buttons: whether each acts, and what. */
export interface HistoryView {
  revision: number;
  /** "Annuler", "Rétablir". */
  undoText: string;
  redoText: string;
  canUndo: boolean;
  canRedo: boolean;
  /** "Annuler : ajout de l’opération CARREFOUR", or "Rien à annuler". */
  undoTitle: string;
  redoTitle: string;
}

/** What a document command answers; `changed` is false when nothing changed. */
export interface ChangeAnswer extends CommandSuccess {
  changed?: false;
}

/** The views the host computes, by screen name: their inputs and models. */
export interface ViewMap {
  settings: { params: ViewParams["settings"]; model: SettingsView };
  history: { params: ViewParams["history"]; model: HistoryView };
}

/** What a file command answers: its outcome and the file state after it. */
export interface FileCommandAnswer extends CommandSuccess {
  outcome: "done" | "cancelled" | "failed";
  cancelled: boolean;
  fileName: string | null;
  linkedToFile: boolean;
  fileError: FileError | null;
}

/**
 * The commands the host runs, by name: their arguments and answers. The
 * document commands' types are generated from their descriptors
 * (commands.gen.ts); the screens add the host's own actions.
 */
export interface CommandMap extends DocumentCommandMap {
  setTheme: { args: { mode: ThemeMode }; answer: CommandSuccess & { themeMode: ThemeMode } };
  openFile: { args: Record<string, never>; answer: FileCommandAnswer };
  saveFile: { args: { fileName: string }; answer: FileCommandAnswer };
  saveFileAs: { args: { fileName: string }; answer: FileCommandAnswer };
  keepInBrowser: { args: Record<string, never>; answer: FileCommandAnswer };
  dismissNotice: { args: { kind: StorageNoticeKind }; answer: ChangeAnswer };
  undo: { args: Record<string, never>; answer: ChangeAnswer };
  redo: { args: Record<string, never>; answer: ChangeAnswer };
}

export type ViewName = keyof ViewMap;
export type CommandName = keyof CommandMap;

/** Commands that may open a host file dialog while they run. */
export const fileCommands: ReadonlySet<CommandName> = new Set<CommandName>([
  "openFile",
  "saveFile",
  "saveFileAs",
  "keepInBrowser",
  "chooseStatement",
  "exportOperations",
]);

export const endpoints = {
  boot: { method: "GET", path: () => "/api/boot" },
  revision: { method: "GET", path: () => "/api/revision" },
  /** Server-sent events of the revision (browser mode). */
  events: { method: "GET", path: () => "/api/events" },
  view: { method: "GET", path: (screen: ViewName) => `/api/views/${encodeURIComponent(screen)}` },
  command: { method: "POST", path: (name: CommandName) => `/api/commands/${encodeURIComponent(name)}` },
  dialogs: { method: "GET", path: () => "/api/dialogs" },
  answerDialog: { method: "POST", path: (id: string) => `/api/dialogs/${encodeURIComponent(id)}` },
} as const;
