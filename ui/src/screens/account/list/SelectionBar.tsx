import { Button } from "../../../components/Button";
import { CheckIcon, TransferIcon, TrashIcon } from "../../../components/icons";
import { t } from "../../../i18n";

export interface SelectionBarProps {
  count: number;
  /** False when no other account takes operations. */
  canMove: boolean;
  onPoint: () => void;
  onMove: (opener: HTMLElement) => void;
  onDelete: () => void;
}

/** The actions on the selected rows, above the list. */
export function SelectionBar({ count, canMove, onPoint, onMove, onDelete }: SelectionBarProps) {
  const countText = count === 1 ? t("operations.selectedOne") : `${count} ${t("operations.selectedMany")}`;
  return (
    <div class="selection-bar" role="toolbar" aria-label={countText}>
      <span class="selection-bar-count" aria-live="polite">
        {countText}
      </span>
      <div class="selection-bar-actions">
        <Button variant="secondary" onClick={onPoint}>
          <CheckIcon size={16} />
          {t("operations.point")}
        </Button>
        {/* A disabled button gets no pointer events: the tooltip sits on a wrapper. */}
        <span class="selection-bar-hint" title={canMove ? undefined : t("operations.transferNone")}>
          <Button
            variant="secondary"
            disabled={!canMove}
            title={canMove ? undefined : t("operations.transferNone")}
            onClick={(event) => onMove(event.currentTarget as HTMLElement)}
          >
            <TransferIcon size={16} />
            {t("operations.transfer")}
          </Button>
        </span>
        <Button variant="danger" onClick={onDelete}>
          <TrashIcon size={16} />
          {t("common.delete")}
        </Button>
      </div>
    </div>
  );
}
