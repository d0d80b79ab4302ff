import { useState } from "preact/hooks";
import { Button } from "../../../components/Button";
import { ModalLayer } from "../../../components/ModalLayer";
import { t } from "../../../i18n";
import type { AccountRef } from "../api";
import { Field } from "../../../components/Field";

export interface MoveDialogProps {
  /** The other accounts that take operations, in document order. */
  targets: AccountRef[];
  onMove: (targetAccountId: string) => void;
  onClose: () => void;
}

/** Chooses the account the selected operations move to. */
export function MoveDialog({ targets, onMove, onClose }: MoveDialogProps) {
  const [target, setTarget] = useState(targets[0]?.id ?? "");
  return (
    <ModalLayer
      labelledBy="move-dialog-title"
      title={t("operations.transferTitle")}
      boxClass="move-dialog"
      onBackdrop={onClose}
    >
        <Field label={t("operations.transferAccount")}>
          <select class="input" value={target} onChange={(event) => setTarget(event.currentTarget.value)}>
            {targets.map((account) => (
              <option key={account.id} value={account.id}>
                {account.name}
              </option>
            ))}
          </select>
        </Field>
        <div class="dialog-actions">
          <Button variant="secondary" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button disabled={target === ""} onClick={() => onMove(target)}>
            {t("operations.transfer")}
          </Button>
        </div>
    </ModalLayer>
  );
}
