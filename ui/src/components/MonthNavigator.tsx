import { t } from "../i18n";
import { CalendarIcon, ChevronLeftIcon, ChevronRightIcon } from "./icons";
import "./MonthNavigator.css";

export interface MonthNavigatorProps {
  /** The month's title as the host wrote it; left out by compact callers. */
  title?: string;
  /** Whether the current month is shown (disables "Aujourd'hui"). */
  isCurrentMonth?: boolean;
  /** Goes to the current month; without it the button is left out. */
  onToday?: () => void;
  onPrevious: () => void;
  onNext: () => void;
}

export function MonthNavigator({ title, isCurrentMonth, onToday, onPrevious, onNext }: MonthNavigatorProps) {
  return (
    <div class="month-navigator">
      {onToday && (
        <button type="button" class="btn btn-secondary month-today" disabled={isCurrentMonth} onClick={onToday}>
          <CalendarIcon />
          {t("budgets.today")}
        </button>
      )}
      <button type="button" class="icon-button" onClick={onPrevious}>
        <ChevronLeftIcon />
        <span class="visually-hidden">{t("operations.previousMonth")}</span>
      </button>
      <button type="button" class="icon-button" onClick={onNext}>
        <ChevronRightIcon />
        <span class="visually-hidden">{t("operations.nextMonth")}</span>
      </button>
      {title !== undefined && <strong class="month-title">{title}</strong>}
    </div>
  );
}
