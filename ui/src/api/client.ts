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

function shownViewKeys(): string {
  return [...new Set([...listeners.values()].filter((key): key is string => key !== undefined))].join(" ");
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

  view<V extends ViewName>(screen: V, params: ViewMap[V]["params"]): Promise<ViewMap[V]["model"]> {
    const query = new URLSearchParams(params as Record<string, string>).toString();
    const path = endpoints.view.path(screen) + (query ? `?${query}` : "");
    // Kept equal to viewKey(screen, params).
    return request<ViewMap[V]["model"]>(endpoints.view.method, path);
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
      const shown = shownViewKeys();
      const answer = await request<(CommandMap[C]["answer"] & { views?: Record<string, unknown> }) | CommandFailure>(
        endpoints.command.method,
        endpoints.command.path(name),
        args,
        shown ? { "X-Calepa-Views": shown } : undefined,
      );
      if (answer.ok) {
        const { views, ...rest } = answer;
        noteRevision(answer.revision, isFile, views);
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
