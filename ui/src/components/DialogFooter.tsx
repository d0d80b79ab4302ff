import { t } from "../i18n";
import { Button } from "./Button";
import "./DialogFooter.css";

/** The error line and the two buttons that end every form dialog. */
export function DialogFooter({ error, busy, onCancel }: { error: string | null; busy: boolean; onCancel: () => void }) {
  return (
    <>
      <p class="form-error" role="alert">
        {error ?? ""}
      </p>
      <div class="dialog-actions">
        <Button variant="secondary" onClick={onCancel}>
          {t("common.cancel")}
        </Button>
        <Button type="submit" disabled={busy}>
          {t("common.save")}
        </Button>
      </div>
    </>
  );
}
