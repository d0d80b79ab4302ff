import {
  endpoints,
  fileCommands,
  type BootAnswer,
  type CommandFailure,
  type CommandMap,
  type CommandName,
  type DialogReply,
  type DialogsAnswer,
  type RevisionAnswer,
  type ViewMap,
  type ViewName,
} from "./endpoints";
import { dismissCommandFailure, reportCommandFailure } from "./failures";
import { apiToken } from "./token";
import { t } from "../i18n";

export class ApiError extends Error {
  constructor(
    readonly status: number,
    readonly code: string,
    message: string,
  ) {
    super(message);
  }
}

async function request<T>(
  method: string,
  path: string,
  body?: unknown,
  extraHeaders?: Record<string, string>,
): Promise<T> {
  const headers: Record<string, string> = { Accept: "application/json", ...extraHeaders };
  const token = apiToken();
  if (token) headers["X-Calepa-Token"] = token;
  if (body !== undefined) headers["Content-Type"] = "application/json";
  const response = await fetch(path, {
    method,
    headers,
    body: body === undefined ? null : JSON.stringify(body),
    cache: "no-store",
  });
  let payload: unknown = null;
  try {
    payload = await response.json();
  } catch {
    payload = null;
  }
  if (!response.ok) {
    const failure = (payload ?? {}) as Partial<CommandFailure>;
    throw new ApiError(response.status, failure.code ?? "http", failure.error ?? response.statusText);
  }
  return payload as T;
}

// The boot answer that the desktop host writes into the page it serves,
// which saves a request at start; null elsewhere (browser mode, the
// development server), where the page asks for it.
function embeddedBoot(): BootAnswer | null {
  const text = document.getElementById("calepa-boot")?.textContent ?? "";
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" ? (value as BootAnswer) : null;
  } catch {
    return null;
  }
}

// The revision of the document that the page last saw, and the views that
// re-read themselves when it changes. A view shown on the page has a key,
// "name?query" as it is read; a command sends the keys of the views shown, and
// its answer carries their models of the new revision, so that a change costs
// one request.
type Listener = (model?: unknown) => void;
let knownRevision = -1;
const listeners = new Map<Listener, string | undefined>();

export function currentRevision(): number {
  return knownRevision;
}

export function onViewsStale(listener: Listener, key?: string): () => void {
  listeners.set(listener, key);
  return () => listeners.delete(listener);
}

/** Asks every shown view to read itself again. */
export function refreshViews(): void {
  for (const listener of [...listeners.keys()]) listener();
}

export function viewKey(screen: string, params: Record<string, string>): string {
  const query = new URLSearchParams(params).toString();
  return query ? `${screen}?${query}` : screen;
}

function shownViewKeys(): string[] {
  return [...new Set([...listeners.values()].filter((key): key is string => key !== undefined))];
}

// The operations list answers what changed: the page sends back the stamp of
// the list view it holds ("since", 0 for none), and the answer leaves out the
// rows it holds unchanged, each sent as its id alone, or as {kind: "kept",
// id, balance} when only its balance moved. The held rows are put back here,
// the same objects, so that the page draws again only the rows that changed.
const patchedViews = new Set(["operationsList"]);
interface HeldView {
  stamp?: number;
  shown?: number;
  items?: unknown[];
}
interface HeldItem {
  kind: string;
  row?: { id: string };
}
/** The latest patched views by key, the most recent last. */
const heldViews = new Map<string, HeldView>();
const heldLimit = 8;

function isPatched(key: string): boolean {
  return patchedViews.has(key.split("?", 1)[0]!);
}

/** The key without its count of rows: views of the same query. */
function queryOf(key: string): string {
  const mark = key.indexOf("?");
  if (mark < 0) return key;
  const params = new URLSearchParams(key.slice(mark + 1));
  params.delete("n");
  return `${key.slice(0, mark)}?${params.toString()}`;
}

/** The view of this key the page holds, else the largest of the same query. */
function heldBase(key: string): HeldView | undefined {
  const exact = heldViews.get(key);
  if (exact) return exact;
  const query = queryOf(key);
  let best: HeldView | undefined;
  for (const [other, view] of heldViews) {
    if (queryOf(other) === query && (best === undefined || (view.shown ?? 0) > (best.shown ?? 0))) best = view;
  }
  return best;
}

function withSince(key: string, base: HeldView | undefined): string {
  return `${key}${key.includes("?") ? "&" : "?"}since=${base?.stamp ?? 0}`;
}

/** The answer with the held rows put back; null when one of them is not held. */
function restored(answer: HeldView, base: HeldView | undefined): HeldView | null {
  const items = answer.items ?? [];
  let byId: Map<string, HeldItem> | null = null;
  const heldItem = (id: string): HeldItem | undefined => {
    if (byId === null) {
      byId = new Map();
      for (const item of (base?.items ?? []) as HeldItem[]) if (item.kind === "row" && item.row) byId.set(item.row.id, item);
    }
    return byId.get(id);
  };
  const full = new Array<unknown>(items.length);
  for (let index = 0; index < items.length; index++) {
    const item = items[index] as string | (HeldItem & { id?: string; balance?: unknown });
    if (typeof item === "string") {
      const held = heldItem(item);
      if (!held) return null;
      full[index] = held;
    } else if (item.kind === "kept") {
      const held = heldItem(item.id ?? "");
      if (!held) return null;
      full[index] = { kind: "row", row: { ...held.row, balance: item.balance } };
    } else {
      full[index] = item;
    }
  }
  return { ...answer, items: full };
}

function hold(key: string, view: HeldView): void {
  heldViews.delete(key);
  heldViews.set(key, view);
  while (heldViews.size > heldLimit) heldViews.delete(heldViews.keys().next().value!);
}

function noteRevision(revision: number | undefined, force: boolean, models?: Record<string, unknown>): void {
  const changed = typeof revision === "number" && revision !== knownRevision;
  if (typeof revision === "number") knownRevision = revision;
  if (!changed && !force) return;
  for (const [listener, key] of [...listeners]) {
    const model = key !== undefined && models ? models[key] : undefined;
    listener(model);
  }
}

declare global {
  interface Window {
    /** The window's host calls it when the revision moved without a request of the page. */
    calepaHostRevision?: (revision: number) => void;
  }
}

// While a command of the page runs, a revision the host announces is most
// likely that command's own, whose answer brings the new views: it is looked
// at again once the commands have answered.
let commandsRunning = 0;
let announcedRevision = -1;

/** A revision the host announced: the shown views read themselves again when it is new. */
function hostRevision(revision: number): void {
  announcedRevision = Math.max(announcedRevision, revision);
  if (commandsRunning === 0 && announcedRevision > knownRevision) noteRevision(announcedRevision, false);
}

/**
 * Hears the host: a save failing in the background or a file diverted moves
 * the revision with no request of the page. The window's host sends a script
 * message; in the browser the page reads the host's server-sent events (with
 * its token, which an EventSource could not send), and reconnects when the
 * stream ends.
 */
export function listenToHost(platform: string): void {
  window.calepaHostRevision = hostRevision;
  if (platform !== "browser") return;
  const listen = async (): Promise<void> => {
    const headers: Record<string, string> = { Accept: "text/event-stream" };
    const token = apiToken();
    if (token) headers["X-Calepa-Token"] = token;
    try {
      const response = await fetch(endpoints.events.path(), { headers, cache: "no-store" });
      if (!response.ok || !response.body) throw new Error(String(response.status));
      const reader = response.body.pipeThrough(new TextDecoderStream()).getReader();
      let pending = "";
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        pending += value;
        let end: number;
        while ((end = pending.indexOf("\n\n")) >= 0) {
          const event = pending.slice(0, end);
          pending = pending.slice(end + 2);
          for (const line of event.split("\n")) {
            if (line.startsWith("data:")) {
              const revision = Number(line.slice(5).trim());
              if (Number.isInteger(revision)) hostRevision(revision);
            }
          }
        }
      }
    } catch {
      // The host is gone or restarting: try again shortly.
    }
    window.setTimeout(() => void listen(), 1000);
  };
  void listen();
}

// Pending-dialog watchers (browser mode): notified while a file command runs.
type CommandWatcher = (running: boolean) => void;
const commandWatchers = new Set<CommandWatcher>();
let fileCommandsRunning = 0;

export function onFileCommand(watcher: CommandWatcher): () => void {
  commandWatchers.add(watcher);
  return () => commandWatchers.delete(watcher);
}

function setFileCommandsRunning(delta: number): void {
  fileCommandsRunning += delta;
  for (const watcher of [...commandWatchers]) watcher(fileCommandsRunning > 0);
}

export const api = {
  async boot(): Promise<BootAnswer> {
    const answer =
      embeddedBoot() ?? (await request<BootAnswer>(endpoints.boot.method, endpoints.boot.path()));
    knownRevision = answer.revision;
    return answer;
  },

  revision(): Promise<RevisionAnswer> {
    return request<RevisionAnswer>(endpoints.revision.method, endpoints.revision.path());
  },

  async view<V extends ViewName>(screen: V, params: ViewMap[V]["params"]): Promise<ViewMap[V]["model"]> {
    const query = new URLSearchParams(params as Record<string, string>).toString();
    // Kept equal to viewKey(screen, params).
    const key = screen + (query ? `?${query}` : "");
    const path = endpoints.view.path(screen) + (query ? `?${query}` : "");
    if (!isPatched(key)) return request<ViewMap[V]["model"]>(endpoints.view.method, path);
    const base = heldBase(key);
    const answer = await request<HeldView>(endpoints.view.method, withSince(path, base));
    // A held view that lacks a row left out: asked again whole.
    const view =
      restored(answer, base) ?? restored(await request<HeldView>(endpoints.view.method, withSince(path, undefined)), undefined)!;
    hold(key, view);
    return view as ViewMap[V]["model"];
  },

  /**
   * Runs a command. A refused command answers its failure as a value; views
   * are read again when the revision moved, and always after a file command,
   * which can change the file state without changing the document.
   */
  async command<C extends CommandName>(
    name: C,
    args: CommandMap[C]["args"],
  ): Promise<CommandMap[C]["answer"] | CommandFailure> {
    const isFile = fileCommands.has(name);
    if (isFile) setFileCommandsRunning(1);
    commandsRunning += 1;
    try {
      const shown = shownViewKeys().map((key) => {
        const base = isPatched(key) ? heldBase(key) : undefined;
        return { key, base, sent: isPatched(key) ? withSince(key, base) : key };
      });
      const answer = await request<(CommandMap[C]["answer"] & { views?: Record<string, unknown> }) | CommandFailure>(
        endpoints.command.method,
        endpoints.command.path(name),
        args,
        shown.length > 0 ? { "X-Calepa-Views": shown.map(({ sent }) => sent).join(" ") } : undefined,
      );
      if (answer.ok) {
        const { views, ...rest } = answer;
        let models: Record<string, unknown> | undefined;
        if (views) {
          models = {};
          for (const { key, base, sent } of shown) {
            const model = views[sent];
            if (model === undefined) continue;
            if (!isPatched(key)) {
              models[key] = model;
              continue;
            }
            // Left out when a held row is missing: the view then reads itself.
            const view = restored(model as HeldView, base);
            if (view === null) continue;
            hold(key, view);
            models[key] = view;
          }
        }
        noteRevision(answer.revision, isFile, models);
        return rest as CommandMap[C]["answer"];
      }
      noteRevision(undefined, isFile);
      return answer;
    } catch (error) {
      if (isFile) refreshViews();
      if (error instanceof ApiError) return { ok: false, error: error.message, code: error.code };
      throw error;
    } finally {
      if (isFile) setFileCommandsRunning(-1);
      commandsRunning -= 1;
      if (commandsRunning === 0 && announcedRevision > knownRevision) noteRevision(announcedRevision, false);
    }
  },

  /**
   * Runs a command whose caller draws nothing of its answer: a refused or
   * failed command shows its French message in the shell's notice.
   */
  async run<C extends CommandName>(
    name: C,
    args: CommandMap[C]["args"],
  ): Promise<CommandMap[C]["answer"] | CommandFailure> {
    try {
      const answer = await api.command(name, args);
      // A command that went through makes an earlier failure's message stale.
      if (answer.ok) dismissCommandFailure();
      else reportCommandFailure((answer as CommandFailure).error);
      return answer;
    } catch {
      const error = t("common.commandFailed");
      reportCommandFailure(error);
      return { ok: false, error, code: "failed" };
    }
  },

  dialogs(): Promise<DialogsAnswer> {
    return request<DialogsAnswer>(endpoints.dialogs.method, endpoints.dialogs.path());
  },

  answerDialog(id: string, reply: DialogReply): Promise<{ ok: boolean }> {
    return request<{ ok: boolean }>(endpoints.answerDialog.method, endpoints.answerDialog.path(id), reply);
  },
};
