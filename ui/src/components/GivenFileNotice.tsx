import { useState } from "preact/hooks";
import { api } from "../api/client";
import type { SettingsView } from "../api/endpoints";
import { Button } from "./Button";
import { ConfirmDialog } from "./ConfirmDialog";
import { rememberDialogOpener } from "./dialogOpener";
import { t } from "../i18n";

/**
 * The file named when the program was started, which was not opened because
 * the document kept by the program holds records: the notice and "Ouvrir",
 * which asks before the shown data is replaced, as the file card does.
 */
export function GivenFileNotice({ view }: { view: SettingsView }) {
  const [confirming, setConfirming] = useState(false);
  const notice = view.notices.find((item) => item.kind === "givenFileNotOpened");
  if (!notice) return null;
  const open = () => void api.run("openFile", {});
  return (
    <div class="notice notice-error storage-notice given-file-notice" role="alert">
      <p>{notice.text}</p>
      <div class="button-row">
        <Button
          onClick={(event) => {
            rememberDialogOpener(event.currentTarget);
            if (view.documentHasContent) setConfirming(true);
            else open();
          }}
        >
          {t("settings.open")}
        </Button>
        <Button variant="secondary" onClick={() => void api.run("dismissNotice", { kind: notice.kind })}>
          {t("settings.noticeDismiss")}
        </Button>
      </div>
      {confirming && (
        <ConfirmDialog
          title={t("settings.confirmOpenTitle")}
          message={t("settings.confirmOpen")}
          onCancel={() => setConfirming(false)}
          onConfirm={() => {
            setConfirming(false);
            open();
          }}
        />
      )}
    </div>
  );
}
