import { memo } from "preact/compat";
import { useRef, useState } from "preact/hooks";
import { AmountDisplay } from "../../../components/AmountDisplay";
import { CategoryIcon, hasCategoryIcon, type CategoryOptionGroup } from "../../../components/categories";
import { CheckIcon, ExpenseIcon, IncomeIcon, TrashIcon } from "../../../components/icons";
import { t } from "../../../i18n";
import type { BudgetLineView, OperationRowView } from "../api";
import { BudgetProgress } from "./BudgetProgress";
import { CellEditor } from "./CellEditor";

export const internalTransferCategoryId = "virement-interne";

/** The members of one operation that an inline edit changes. */
export interface OperationEdit {
  date?: string;
  label?: string;
  categoryId?: string | null;
  /** The amount as typed: the host drops a text that is not an amount above 0. */
  amountText?: string;
  checked?: boolean;
}

export interface OperationRowProps {
  row: OperationRowView;
  /** The category choices that fit the row's type. */
  choices: readonly CategoryOptionGroup[];
  selected: boolean;
  onEdit: (id: string, edit: OperationEdit) => void;
  onDelete: (id: string) => void;
}

/** The round mark of a row: its category's pictogram, or the direction's. */
function Bubble({ row }: { row: OperationRowView }) {
  let drawing;
  if (hasCategoryIcon(row.categoryId)) drawing = <CategoryIcon id={row.categoryId} size={18} />;
  else if (row.type === "income") drawing = <IncomeIcon />;
  else drawing = <ExpenseIcon />;
  return (
    <span class="operation-bubble" style={{ backgroundColor: row.bubble }}>
      {drawing}
    </span>
  );
}

/** A circle with one filled sector: the mark of a budget line. */
function BudgetMark({ name }: { name: string }) {
  return (
    <span class="budget-mark" role="img" aria-label={name} title={name}>
      <svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
        <circle cx="8" cy="8" r="6.5" fill="none" stroke="currentColor" stroke-width="1.5" />
        <path d="M8 8V1.5A6.5 6.5 0 0 1 14.5 8z" fill="currentColor" />
      </svg>
    </span>
  );
}

/** The row's choices, the internal-transfer one followed by the destination's name. */
function withDestination(groups: readonly CategoryOptionGroup[], destination: string | null): readonly CategoryOptionGroup[] {
  if (!destination) return groups;
  return groups.map((group) => ({
    label: group.label,
    options: group.options.map((option) =>
      option.value === internalTransferCategoryId ? { value: option.value, text: `${option.text} ${destination}` } : option,
    ),
  }));
}

/** The text of the chosen option, as the whole choice would show it. */
function chosenText(groups: readonly CategoryOptionGroup[], id: string, destination: string | null): string {
  for (const group of groups) {
    for (const option of group.options) {
      if (option.value !== id) continue;
      return id === internalTransferCategoryId && destination ? `${option.text} ${destination}` : option.text;
    }
  }
  return id;
}

/** Keys with which a closed selector changes its value on its own, one choice at a time. */
function stepsThroughChoices(event: KeyboardEvent): boolean {
  if (event.altKey || event.ctrlKey || event.metaKey) return false;
  if (["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"].includes(event.key)) return true;
  // Type-ahead: a letter or a digit picks the next choice that starts with it.
  return event.key.length === 1 && event.key !== " ";
}

/**
 * The row's category. At rest it holds only the chosen option; the whole
 * choice is built when the selector is first pressed or takes the focus (and
 * kept while the row is shown: a menu drawn by the system may take the focus
 * from the page while it is open). A choice
 * made in the open list is applied at once; choices stepped through with the
 * keys on the closed selector are applied once, when it loses the focus.
 */
function CategoryChoice({ row, choices, onEdit }: Pick<OperationRowProps, "row" | "choices" | "onEdit">) {
  const [open, setOpen] = useState(false);
  const [pending, setPending] = useState<string | null>(null);
  // Set by a key that steps through the choices: the change it causes waits for the focus to leave.
  const stepped = useRef(false);
  const value = pending ?? row.categoryId;
  const apply = (id: string) => {
    setPending(null);
    if (id !== row.categoryId) onEdit(row.id, { categoryId: id === "" ? null : id });
  };
  return (
    <select
      class="input operation-category"
      aria-label={t("operations.category")}
      value={value}
      onMouseDown={() => setOpen(true)}
      onFocus={() => setOpen(true)}
      onKeyDown={(event) => {
        stepped.current = stepsThroughChoices(event);
        if (event.key === "Escape" && pending !== null) {
          // Back to the stored choice, nothing applied.
          event.preventDefault();
          event.stopPropagation();
          setPending(null);
        }
      }}
      onChange={(event) => {
        const id = event.currentTarget.value;
        if (stepped.current) {
          stepped.current = false;
          setPending(id);
        } else apply(id);
      }}
      onBlur={(event) => {
        stepped.current = false;
        if (pending !== null) apply(event.currentTarget.value);
      }}
    >
      <option value="" selected={value === ""}>
        {t("operations.none")}
      </option>
      {open ? (
        withDestination(choices, row.destinationName).map((group, groupIndex) => (
          <optgroup key={`${groupIndex}:${group.label}`} label={group.label}>
            {group.options.map((option) => (
              <option key={option.value} value={option.value} selected={option.value === value}>
                {option.text}
              </option>
            ))}
          </optgroup>
        ))
      ) : value === "" ? null : (
        <option value={value} selected>
          {chosenText(choices, value, row.destinationName)}
        </option>
      )}
    </select>
  );
}

function BudgetCells({ row, budget }: { row: OperationRowView; budget: BudgetLineView }) {
  return (
    <>
      <div class="operation-cell operation-label" data-col="label">
        <span class="budget-line-label">
          <BudgetMark name={budget.markName} />
          <span class="budget-line-text">{budget.text}</span>
        </span>
      </div>
      <div class="operation-cell operation-category" data-col="category">
        {budget.percent === null ? (
          <span class="budget-line-category">{budget.categoryName}</span>
        ) : (
          <BudgetProgress percent={budget.percent} text={budget.percentText} />
        )}
      </div>
      <div class="operation-cell operation-amount-value" data-col="amount">
        <span class="budget-line-amount">
          <AmountDisplay text={row.amountText} kind="expense" />
          {budget.overrun && <span class="budget-line-overrun">{budget.overrun}</span>}
        </span>
      </div>
    </>
  );
}

function OrdinaryCells({ row, choices, onEdit }: Pick<OperationRowProps, "row" | "choices" | "onEdit">) {
  return (
    <>
      <div class="operation-cell operation-label" data-grid-cell="" data-col="label">
        <CellEditor
          kind="text"
          value={row.label}
          label={t("operations.label")}
          onCommit={(text) => onEdit(row.id, { label: text })}
        >
          {row.labelShown}
        </CellEditor>
      </div>
      <div class="operation-cell operation-category" data-grid-cell="" data-col="category">
        <CategoryChoice row={row} choices={choices} onEdit={onEdit} />
      </div>
      <div class="operation-cell operation-amount-value" data-grid-cell="" data-col="amount">
        <CellEditor
          kind="amount"
          value={row.amountEdit}
          label={t("operations.amount")}
          onCommit={(text) => onEdit(row.id, { amountText: text })}
        >
          <AmountDisplay text={row.amountText} kind={row.type} />
        </CellEditor>
      </div>
    </>
  );
}

/** Whether two views of a row draw the same thing. */
function sameRow(a: OperationRowView, b: OperationRowView): boolean {
  for (const key of Object.keys(a) as (keyof OperationRowView)[]) {
    const x = a[key];
    const y = b[key];
    if (x === y) continue;
    if (x === null || y === null || typeof x !== "object" || typeof y !== "object") return false;
    // The balance and the budget line: flat records of texts and numbers.
    const left = x as unknown as Record<string, unknown>;
    const right = y as unknown as Record<string, unknown>;
    for (const member of Object.keys(left)) if (left[member] !== right[member]) return false;
  }
  return true;
}

function sameProps(a: OperationRowProps, b: OperationRowProps): boolean {
  return (
    a.choices === b.choices &&
    a.selected === b.selected &&
    a.onEdit === b.onEdit &&
    a.onDelete === b.onDelete &&
    sameRow(a.row, b.row)
  );
}

/**
 * One operation: its cells, editable in place unless it is a budget line.
 * A row whose view did not change is not drawn again when the list is read
 * anew.
 */
export const OperationRow = memo(function OperationRow({ row, choices, selected, onEdit, onDelete }: OperationRowProps) {
  const budget = row.budget;
  const classes = ["operation-row"];
  if (row.upcoming) classes.push("operation-row-upcoming");
  if (budget) classes.push("operation-row-budget");
  if (selected) classes.push("operation-row-selected");
  return (
    <div class={classes.join(" ")} data-operation-id={row.id} data-selected={selected ? "true" : undefined}>
      {budget ? (
        <div class="operation-cell operation-date" data-col="date">
          <span class="operation-date-text">{row.dateLabel}</span>
        </div>
      ) : (
        <div class="operation-cell operation-date" data-grid-cell="" data-col="date">
          <CellEditor
            kind="date"
            value={row.date}
            label={t("operations.date")}
            onCommit={(text) => {
              if (text !== "") onEdit(row.id, { date: text });
            }}
          >
            {row.dateLabel}
          </CellEditor>
        </div>
      )}
      <div class="operation-cell operation-mark">
        <Bubble row={row} />
      </div>
      {budget ? <BudgetCells row={row} budget={budget} /> : <OrdinaryCells row={row} choices={choices} onEdit={onEdit} />}
      <div class="operation-cell operation-pointing" data-grid-cell="" data-col="checked">
        <label class="pointing-toggle">
          <input
            type="checkbox"
            class="pointing-input"
            aria-label={t("operations.checked")}
            checked={row.checked}
            onChange={(event) => onEdit(row.id, { checked: event.currentTarget.checked })}
          />
          <span class="pointing-mark" aria-hidden="true">
            <CheckIcon size={12} />
          </span>
        </label>
      </div>
      <div class="operation-cell operation-balance">
        <AmountDisplay text={row.balance.text} kind="balance" negative={row.balance.negative} />
      </div>
      <div class="operation-cell operation-delete" data-grid-cell="" data-col="delete">
        <button
          type="button"
          class="icon-button operation-delete-button"
          aria-label={t("common.delete")}
          title={t("common.delete")}
          onClick={() => onDelete(row.id)}
        >
          <TrashIcon size={16} />
        </button>
      </div>
    </div>
  );
}, sameProps);
