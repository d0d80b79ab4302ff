import { t } from "../i18n";
import { Button } from "./Button";

export interface ConfirmDialogProps {
  title: string;
  message: string;
  detail?: string;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ title, message, detail, onConfirm, onCancel }: ConfirmDialogProps) {
  return (
    <div class="modal-backdrop" onClick={onCancel}>
      <div
        class="modal-box"
        role="dialog"
        aria-modal="true"
        aria-labelledby="confirm-title"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 id="confirm-title" class="modal-title">
          {title}
        </h2>
        <p>{message}</p>
        {detail && <p>{detail}</p>}
        <div class="dialog-actions">
          <Button variant="secondary" onClick={onCancel}>
            {t("common.cancel")}
          </Button>
          <Button variant="danger" onClick={onConfirm}>
            {t("common.confirm")}
          </Button>
        </div>
      </div>
    </div>
  );
}
