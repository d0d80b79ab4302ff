// Failures that no screen shows where they happen: a refused or failed
// command whose caller draws nothing of its answer, and a view that could not
// be read. The shell shows them (FailureNotice), the latter with a retry.

import { t } from "../i18n";

export interface Failures {
  /** The French message of the last command that failed, or null. */
  command: string | null;
  /** The reads of the views that failed, to run again. */
  views: Set<() => void>;
}

type Listener = (failures: Failures) => void;
let failures: Failures = { command: null, views: new Set() };
const listeners = new Set<Listener>();

function publish(next: Failures): void {
  failures = next;
  for (const listener of [...listeners]) listener(failures);
}

export function currentFailures(): Failures {
  return failures;
}

export function onFailures(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function reportCommandFailure(message: string): void {
  publish({ ...failures, command: message });
}

/**
 * What a dialog does when the view it starts from cannot be read: it closes,
 * and the shell says that the form could not be opened.
 */
export function closeUnreadDialog(close: () => void): () => void {
  return () => {
    reportCommandFailure(t("common.dialogFailed"));
    close();
  };
}

/** A dialog's form read at last makes the message that it could not be opened stale. */
export function clearUnreadDialog(): void {
  if (failures.command === t("common.dialogFailed")) dismissCommandFailure();
}

export function dismissCommandFailure(): void {
  publish({ ...failures, command: null });
}

/** A view's read failed; `retry` reads it again. */
export function reportViewFailure(retry: () => void): void {
  const views = new Set(failures.views);
  views.add(retry);
  publish({ ...failures, views });
}

/** The view's read succeeded (or the view is gone). */
export function clearViewFailure(retry: () => void): void {
  if (!failures.views.has(retry)) return;
  const views = new Set(failures.views);
  views.delete(retry);
  publish({ ...failures, views });
}

export function retryViews(): void {
  const retries = [...failures.views];
  publish({ ...failures, views: new Set() });
  for (const retry of retries) retry();
}
