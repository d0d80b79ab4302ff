import { t } from "../i18n";
import { Button } from "./Button";
import { ModalLayer } from "./ModalLayer";

export interface ConfirmDialogProps {
  title: string;
  message: string;
  detail?: string;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ title, message, detail, onConfirm, onCancel }: ConfirmDialogProps) {
  return (
    <ModalLayer labelledBy="confirm-title" title={title} onBackdrop={onCancel}>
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
    </ModalLayer>
  );
}
