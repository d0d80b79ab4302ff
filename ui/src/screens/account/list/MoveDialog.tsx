import { useState } from "preact/hooks";
import { Button } from "../../../components/Button";
import { t } from "../../../i18n";
import type { AccountRef } from "../api";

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
    <div class="modal-backdrop" onClick={onClose}>
      <div
        class="modal-box move-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="move-dialog-title"
        onClick={(event) => event.stopPropagation()}
      >
        <h2 id="move-dialog-title" class="modal-title">
          {t("operations.transferTitle")}
        </h2>
        <label class="field">
          <span class="field-label">{t("operations.transferAccount")}</span>
          <select class="input" value={target} onChange={(event) => setTarget(event.currentTarget.value)}>
            {targets.map((account) => (
              <option key={account.id} value={account.id}>
                {account.name}
              </option>
            ))}
          </select>
        </label>
        <div class="dialog-actions">
          <Button variant="secondary" onClick={onClose}>
            {t("common.cancel")}
          </Button>
          <Button disabled={target === ""} onClick={() => onMove(target)}>
            {t("operations.transfer")}
          </Button>
        </div>
      </div>
    </div>
  );
}
