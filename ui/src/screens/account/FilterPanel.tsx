import { Button } from "../../components/Button";
import { CategorySelect, type CategoryOptionGroup } from "../../components/categories";
import { MonthNavigator } from "../../components/MonthNavigator";
import { t } from "../../i18n";
import { useView } from "../../useView";
import type { CheckedFilter, OperationFilters, TypeFilter } from "./api";

/**
 * Moves the shown month; shared by the filter panel and the calendar, whose
 * views name the months before and after the one they show.
 */
export interface MonthMoves {
  onToday: () => void;
  onMonth: (month: string) => void;
}

export interface FilterPanelProps {
  id: string;
  /** The list view shows the month limit and its navigator; the calendar has its own. */
  listView: boolean;
  filters: OperationFilters;
  currentMonth: string;
  moves: MonthMoves;
  limit: boolean;
  onLimit: (on: boolean) => void;
  categories: CategoryOptionGroup[];
  onCategory: (id: string) => void;
  onType: (type: TypeFilter) => void;
  onChecked: (checked: CheckedFilter) => void;
}

const typeChoices: { value: TypeFilter; key: string }[] = [
  { value: "", key: "operations.allTypes" },
  { value: "expense", key: "operations.expense" },
  { value: "income", key: "operations.income" },
];

const checkedChoices: { value: CheckedFilter; key: string }[] = [
  { value: "", key: "operations.allChecked" },
  { value: "checked", key: "operations.checkedOnly" },
  { value: "unchecked", key: "operations.uncheckedOnly" },
];

/** The navigator of the list view, titled by the host's name of the shown month. */
function ListMonthNavigator({
  filters,
  monthFilter,
  currentMonth,
  moves,
}: {
  filters: OperationFilters;
  monthFilter: string;
  currentMonth: string;
  moves: MonthMoves;
}) {
  // Same inputs as the list itself, so the host answers from the rows it already filtered.
  const list = useView("operationsList", { ...filters, monthFilter, n: 1 });
  return (
    <MonthNavigator
      title={list?.monthTitle ?? ""}
      isCurrentMonth={filters.month === currentMonth}
      onToday={moves.onToday}
      onPrevious={() => list && moves.onMonth(list.previousMonth)}
      onNext={() => list && moves.onMonth(list.nextMonth)}
    />
  );
}

/** The framed row of filters under the toolbar. */
export function FilterPanel({
  id,
  listView,
  filters,
  currentMonth,
  moves,
  limit,
  onLimit,
  categories,
  onCategory,
  onType,
  onChecked,
}: FilterPanelProps) {
  return (
    <div id={id} class="filter-panel" role="group" aria-label={t("operations.filter")}>
      {listView && (
        <>
          <label class="filter-limit">
            <input type="checkbox" checked={limit} onChange={(event) => onLimit(event.currentTarget.checked)} />
            {t("operations.limitMonth")}
          </label>
          <ListMonthNavigator
            filters={filters}
            monthFilter={limit ? filters.month : ""}
            currentMonth={currentMonth}
            moves={moves}
          />
        </>
      )}
      <CategorySelect
        groups={categories}
        value={filters.category}
        onChange={onCategory}
        emptyOption={t("operations.allCategories")}
        aria-label={t("operations.category")}
      />
      <select
        class="input"
        aria-label={t("operations.type")}
        value={filters.type}
        onChange={(event) => onType(event.currentTarget.value as TypeFilter)}
      >
        {typeChoices.map(({ value, key }) => (
          <option key={value} value={value} selected={value === filters.type}>
            {t(key)}
          </option>
        ))}
      </select>
      <select
        class="input"
        aria-label={t("operations.checked")}
        value={filters.checked}
        onChange={(event) => onChecked(event.currentTarget.value as CheckedFilter)}
      >
        {checkedChoices.map(({ value, key }) => (
          <option key={value} value={value} selected={value === filters.checked}>
            {t(key)}
          </option>
        ))}
      </select>
      {listView && limit && (
        <Button variant="ghost" class="filter-all-months" onClick={() => onLimit(false)}>
          {t("operations.allMonths")}
        </Button>
      )}
    </div>
  );
}
