import { useEffect, useState } from "preact/hooks";
import { api, ApiError, onFileCommand } from "../api/client";
import type { DialogReply, PendingDialog } from "../api/endpoints";
import { t } from "../i18n";
import { Button } from "./Button";
import { ConfirmDialog } from "./ConfirmDialog";
import { ModalDialog } from "./ModalDialog";
import { Field } from "./Field";

// Browser mode has no native file chooser: while a file command runs, the
// page asks the host for the dialog it opened and draws it with a path field.

const pollMilliseconds = 150;
// The catalogue has no text for this field, which only the browser mode
// shows; the host may give one with the dialog.
const defaultPathLabel = "Chemin du fichier";
// Dialogs already answered, so that a poll sent before the answer does not
// draw them again.
const answeredDialogs = new Set<string>();

export function FileDialogHost() {
  const [running, setRunning] = useState(false);
  const [dialog, setDialog] = useState<PendingDialog | null>(null);

  useEffect(() => onFileCommand(setRunning), []);

  useEffect(() => {
    if (!running) {
      setDialog(null);
      return undefined;
    }
    let live = true;
    let timer = 0;
    const poll = () => {
      api
        .dialogs()
        .then((answer) => {
          if (!live) return;
          if (answer.dialog && answeredDialogs.has(answer.dialog.id)) return;
          setDialog((shown) => (shown && answer.dialog && shown.id === answer.dialog.id ? shown : answer.dialog));
        })
        .catch(() => undefined)
        .finally(() => {
          if (live) timer = window.setTimeout(poll, pollMilliseconds);
        });
    };
    poll();
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [running]);

  if (!dialog) return null;
  return <PathDialog key={dialog.id} dialog={dialog} onDone={() => setDialog(null)} />;
}

function PathDialog({ dialog, onDone }: { dialog: PendingDialog; onDone: () => void }) {
  const [path, setPath] = useState(dialog.kind === "save" ? dialog.proposedName : "");
  const [refused, setRefused] = useState(false);
  const [sending, setSending] = useState(false);
  // The existing file a save would replace, while the user is asked.
  const [existing, setExisting] = useState<string | null>(null);
  // The host keeps the dialog pending when it refuses a path (one that is not
  // absolute, or an existing file without the user's word), so the dialog
  // stays until the host accepts an answer.
  const answer = async (reply: DialogReply) => {
    setSending(true);
    try {
      await api.answerDialog(dialog.id, reply);
    } catch (error) {
      if (error instanceof ApiError && error.code === "file-exists" && "path" in reply) {
        setSending(false);
        setExisting(reply.path);
        return;
      }
      if (!(error instanceof ApiError) || error.status !== 409) {
        setSending(false);
        setRefused(true);
        return;
      }
    }
    answeredDialogs.add(dialog.id);
    onDone();
  };
  const cancel = () => void answer({ cancelled: true });
  if (existing !== null) {
    const name = existing.replace(/\/+$/, "").split("/").pop() ?? existing;
    return (
      <ConfirmDialog
        title={t("settings.replaceTitle")}
        message={t("settings.replaceMessage", { name })}
        onCancel={() => setExisting(null)}
        onConfirm={() => {
          setExisting(null);
          void answer({ path: existing, replace: true });
        }}
      />
    );
  }
  return (
    <ModalDialog title={dialog.title} titleId="file-dialog-title" onClose={cancel}>
      <form
        class="form"
        onSubmit={(event) => {
          event.preventDefault();
          if (path.trim()) void answer({ path: path.trim() });
        }}
      >
        <Field label={dialog.pathLabel ?? defaultPathLabel}>
          <input
            class="input"
            type="text"
            value={path}
            autoFocus
            spellcheck={false}
            aria-invalid={refused}
            onInput={(event) => {
              setPath(event.currentTarget.value);
              setRefused(false);
            }}
          />
        </Field>
        {dialog.filterName && (
          <p class="muted small">
            {dialog.filterName}
            {dialog.extensions.length > 0 && ` (${dialog.extensions.map((e) => `*.${e.replace(/^\*?\.?/, "")}`).join(", ")})`}
          </p>
        )}
        <div class="dialog-actions">
          <Button variant="secondary" disabled={sending} onClick={cancel}>
            {t("common.cancel")}
          </Button>
          <Button type="submit" disabled={sending || !path.trim()}>
            {dialog.kind === "open" ? t("settings.open") : t("common.save")}
          </Button>
        </div>
      </form>
    </ModalDialog>
  );
}
