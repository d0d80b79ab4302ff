import { useEffect, useState } from "preact/hooks";
import { api } from "../../api/client";
import type { SettingsView } from "../../api/endpoints";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { rememberDialogOpener } from "../../components/dialogOpener";
import { t } from "../../i18n";
import { GivenFileNotice } from "../../components/GivenFileNotice";
import { Field } from "../../components/Field";

// The name the field shows when no file name is known; saving completes it
// to the default file name.
const defaultFileStem = "Calepa";

function fieldNameOf(view: SettingsView): string {
  return view.fileNameStem || defaultFileStem;
}

export function StorageCard({ view }: { view: SettingsView }) {
  const [name, setName] = useState(() => fieldNameOf(view));
  const [busy, setBusy] = useState(false);
  const [confirmingOpen, setConfirmingOpen] = useState(false);

  // The field follows the file name each time it changes (an open, or a save
  // under a new name); the user may edit it in between.
  useEffect(() => setName(fieldNameOf(view)), [view.fileName]);

  const run = async (action: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await action();
    } finally {
      setBusy(false);
    }
  };

  const openFile = () => run(() => api.run("openFile", {}));
  const onOpen = (event: MouseEvent) => {
    rememberDialogOpener(event.currentTarget);
    if (view.documentHasContent) setConfirmingOpen(true);
    else void openFile();
  };

  const notice =
    view.fileError === "invalid"
      ? t("settings.fileInvalid")
      : view.fileError === "inUse"
        ? t("settings.fileInUse")
        : view.fileError === "failed"
          ? t("settings.fileFailedDesktop")
          : null;

  return (
    <section class="card" aria-labelledby="storage-title">
      <h2 id="storage-title" class="card-title">
        {t("settings.fileTitle")}
      </h2>
      <p class="muted">{view.linkedToFile ? t("settings.fileLinked") : t("settings.filePrompt")}</p>
      {view.fileName && <p class="file-name">{view.fileName}</p>}
      <Field label={t("settings.fileNameLabel")}>
        <input
          class="input"
          type="text"
          value={name}
          disabled={busy}
          onInput={(event) => setName(event.currentTarget.value)}
        />
      </Field>
      <div class="button-row">
        <Button disabled={busy} onClick={onOpen}>
          {t("settings.open")}
        </Button>
        <Button variant="secondary" disabled={busy} onClick={(event) => {
            rememberDialogOpener(event.currentTarget);
            void run(() => api.run("saveFile", { fileName: name }));
          }}>
          {t("common.save")}
        </Button>
        <Button
          variant="secondary"
          disabled={busy}
          onClick={(event) => {
            rememberDialogOpener(event.currentTarget);
            void run(() => api.run("saveFileAs", { fileName: name }));
          }}
        >
          {t("settings.saveAs")}
        </Button>
      </div>
      {notice && (
        <p class="notice notice-error" role="alert">
          {notice}
        </p>
      )}
      <GivenFileNotice view={view} />
      {view.notices.filter((item) => item.kind !== "givenFileNotOpened").map((item) => (
        <div key={item.kind} class="notice notice-error storage-notice" role="alert">
          <p>{item.text}</p>
          {/* A read-only window stays so until it is closed: nothing to dismiss. */}
          {item.kind !== "readOnly" && (
            <Button
              variant="secondary"
              disabled={busy}
              onClick={() => void run(() => api.run("dismissNotice", { kind: item.kind }))}
            >
              {t("settings.noticeDismiss")}
            </Button>
          )}
        </div>
      ))}
      {confirmingOpen && (
        <ConfirmDialog
          title={t("settings.confirmOpenTitle")}
          message={t("settings.confirmOpen")}
          onCancel={() => setConfirmingOpen(false)}
          onConfirm={() => {
            setConfirmingOpen(false);
            void openFile();
          }}
        />
      )}
    </section>
  );
}
