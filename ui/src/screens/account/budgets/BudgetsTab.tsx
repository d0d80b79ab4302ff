import { useState } from "preact/hooks";
import { api } from "../../../api/client";
import { AmountDisplay } from "../../../components/AmountDisplay";
import { Button } from "../../../components/Button";
import { CategoryLabel } from "../../../components/categories";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { rememberDialogOpener } from "../../../components/dialogOpener";
import { EditIcon, PlusIcon, TrashIcon } from "../../../components/icons";
import { MonthNavigator } from "../../../components/MonthNavigator";
import { ToggleSwitch } from "../../../components/ToggleSwitch";
import { t } from "../../../i18n";
import { useView } from "../../../useView";
import type { BudgetRowView, BudgetsTabPlan, RecurringRowView } from "./api";
import { BudgetDialog } from "./BudgetDialog";
import "./budgets.css";
import { RecurringDialog } from "./RecurringDialog";

type OpenDialog =
  | { kind: "recurring"; id: string | null }
  | { kind: "budget"; id: string | null }
  | { kind: "deleteRecurring"; id: string }
  | { kind: "deleteBudget"; id: string };

/** The warning of the latest press, for the account and month it was computed for. */
interface SkipWarning {
  accountId: string;
  month: string;
  text: string;
}

/**
 * Both tables take the same eight columns, so that their columns line up: two
 * text columns, type, day, two amounts, state, actions.
 */
function PlanColumns() {
  return (
    <colgroup>
      <col class="plan-col-label" />
      <col class="plan-col-category" />
      <col class="plan-col-type" />
      <col class="plan-col-day" />
      <col class="plan-col-amount" />
      <col class="plan-col-amount" />
      <col class="plan-col-state" />
      <col class="plan-col-actions" />
    </colgroup>
  );
}

function RowActions({
  editName,
  onEdit,
  onDelete,
}: {
  editName: string;
  onEdit: (event: MouseEvent) => void;
  onDelete: (event: MouseEvent) => void;
}) {
  return (
    <span class="plan-actions">
      <button type="button" class="icon-button" title={editName} aria-label={editName} onClick={onEdit}>
        <EditIcon />
      </button>
      <button
        type="button"
        class="icon-button"
        title={t("common.delete")}
        aria-label={t("common.delete")}
        onClick={onDelete}
      >
        <TrashIcon />
      </button>
    </span>
  );
}

function RecurringTable({
  rows,
  onDialog,
}: {
  rows: RecurringRowView[];
  onDialog: (dialog: OpenDialog, event: MouseEvent) => void;
}) {
  return (
    <div class="plan-table-scroll">
      <table class="plan-table data-table" aria-label={t("budgets.recurringTitle")}>
        <PlanColumns />
        <thead>
          <tr>
            <th scope="col">{t("operations.label")}</th>
            <th scope="col">{t("operations.category")}</th>
            <th scope="col">{t("operations.type")}</th>
            <th scope="col" class="plan-number">
              {t("budgets.dayOfMonth")}
            </th>
            <th scope="col" class="plan-number">
              {t("budgets.amount")}
            </th>
            <th scope="col" aria-hidden="true" />
            <th scope="col">{t("budgets.status")}</th>
            <th scope="col" aria-hidden="true" />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.id} class={row.active ? "" : "plan-row-inactive"}>
              <td class="plan-text" title={row.label}>{row.label}</td>
              <td class="plan-text" title={row.categoryText}>
                {row.categoryId === null ? row.categoryText : <CategoryLabel id={row.categoryId} name={row.categoryText} />}
              </td>
              <td>{row.typeWord}</td>
              <td class="plan-number">{row.day}</td>
              <td class="plan-number">
                <AmountDisplay text={row.amountText} kind={row.type} />
              </td>
              <td />
              <td>
                <ToggleSwitch
                  checked={row.active}
                  label={t("budgets.status")}
                  onChange={(active) => void api.run("setRecurringOperationActive", { id: row.id, active })}
                />
              </td>
              <td>
                <RowActions
                  editName={t("budgets.recurringEdit")}
                  onEdit={(event) => onDialog({ kind: "recurring", id: row.id }, event)}
                  onDelete={(event) => onDialog({ kind: "deleteRecurring", id: row.id }, event)}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function BudgetTable({
  rows,
  spendingHeader,
  onDialog,
}: {
  rows: BudgetRowView[];
  spendingHeader: string;
  onDialog: (dialog: OpenDialog, event: MouseEvent) => void;
}) {
  return (
    <div class="plan-table-scroll">
      <table class="plan-table data-table" aria-label={t("budgets.budgetsTitle")}>
        <PlanColumns />
        <thead>
          <tr>
            <th scope="col">{t("operations.label")}</th>
            <th scope="col">{t("operations.category")}</th>
            <th scope="col">{t("operations.type")}</th>
            <th scope="col" aria-hidden="true" />
            <th scope="col" class="plan-number">
              {t("budgets.budgetedAmount")}
            </th>
            <th scope="col" class="plan-number">
              {spendingHeader}
            </th>
            <th scope="col">{t("budgets.status")}</th>
            <th scope="col" aria-hidden="true" />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.id} class={row.active ? "" : "plan-row-inactive"}>
              <td class="plan-text" title={row.label}>{row.label}</td>
              <td class="plan-text" title={row.categoryText}>
                <CategoryLabel id={row.categoryId} name={row.categoryText} />
              </td>
              <td>{row.typeWord}</td>
              <td />
              <td class="plan-number">
                <AmountDisplay text={row.amountText} kind="expense" />
              </td>
              <td class="plan-number">
                <AmountDisplay text={row.spentText} kind={row.spent ? "expense" : "plain"} />
              </td>
              <td>
                <ToggleSwitch
                  checked={row.active}
                  label={t("budgets.status")}
                  onChange={(active) => void api.run("setBudgetActive", { id: row.id, active })}
                />
              </td>
              <td>
                <RowActions
                  editName={t("budgets.budgetEdit")}
                  onEdit={(event) => onDialog({ kind: "budget", id: row.id }, event)}
                  onDelete={(event) => onDialog({ kind: "deleteBudget", id: row.id }, event)}
                />
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function PlanTotalsFrame({ plan }: { plan: BudgetsTabPlan }) {
  const { totals } = plan;
  return (
    <section class="card plan-totals" aria-label={t("budgets.planTotalLabel")}>
      <strong class="plan-totals-label">{t("budgets.planTotalLabel")}</strong>
      <dl class="plan-figures">
        <div>
          <dt>{t("budgets.incomeTotal")}</dt>
          <dd>
            <AmountDisplay text={totals.income} kind="income" />
          </dd>
        </div>
        <div>
          <dt>{t("budgets.expenseTotal")}</dt>
          <dd>
            <AmountDisplay text={totals.expense} kind="expense" />
          </dd>
        </div>
        <div>
          <dt>{t("budgets.plannedCaption")}</dt>
          <dd>
            <AmountDisplay text={totals.balance.text} kind="balance" negative={totals.balance.negative} />
          </dd>
        </div>
      </dl>
    </section>
  );
}

export interface BudgetsTabProps {
  accountId: string;
  /** The month the plan is added to; null for the current month. The account screen keeps it. */
  addMonth: string | null;
  onAddMonth: (month: string) => void;
}

/** A current account's plan: recurring operations, budgets, totals, and the addition to a month. */
export function BudgetsTab({ accountId, addMonth, onAddMonth }: BudgetsTabProps) {
  // The spending column starts at the current month each time the tab shows.
  const [spendingMonth, setSpendingMonth] = useState("");
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const [warning, setWarning] = useState<SkipWarning | null>(null);
  const [adding, setAdding] = useState(false);
  const view = useView("budgetsTab", { id: accountId, month: spendingMonth, addMonth: addMonth ?? "" });
  if (!view || !view.found) return null;

  const openDialog = (next: OpenDialog, event: MouseEvent) => {
    rememberDialogOpener(event.currentTarget);
    setDialog(next);
  };
  const closeDialog = () => setDialog(null);
  const moveAddMonth = (month: string) => {
    setWarning(null);
    onAddMonth(month);
  };
  const add = view.addToMonth;
  const addToMonth = async () => {
    if (adding) return;
    setAdding(true);
    try {
      const answer = await api.command("addPlanToMonth", { accountId, month: add.month });
      if (answer.ok) setWarning(answer.warning === null ? null : { accountId, month: add.month, text: answer.warning });
    } finally {
      setAdding(false);
    }
  };
  const shownWarning = warning && warning.accountId === accountId && warning.month === add.month ? warning.text : null;

  return (
    <div class="budgets-tab">
      <section class="card plan-block" aria-labelledby="plan-recurring-title">
        <header class="plan-block-head">
          <div>
            <h2 id="plan-recurring-title" class="card-title">
              {t("budgets.recurringTitle")}
            </h2>
            <p class="muted">{t("budgets.recurringLead")}</p>
          </div>
          <div class="plan-block-tools">
            <Button onClick={(event) => openDialog({ kind: "recurring", id: null }, event)}>
              <PlusIcon />
              {t("budgets.recurringAdd")}
            </Button>
          </div>
        </header>
        {view.recurring.length === 0 ? (
          <p class="muted">{t("budgets.accountRecurringEmpty")}</p>
        ) : (
          <RecurringTable rows={view.recurring} onDialog={openDialog} />
        )}
      </section>

      <section class="card plan-block" aria-labelledby="plan-budgets-title">
        <header class="plan-block-head">
          <div>
            <h2 id="plan-budgets-title" class="card-title">
              {t("budgets.budgetsTitle")}
            </h2>
            <p class="muted">{t("budgets.budgetsLead")}</p>
          </div>
          <div class="plan-block-tools">
            <MonthNavigator
              onPrevious={() => setSpendingMonth(view.spending.previousMonth)}
              onNext={() => setSpendingMonth(view.spending.nextMonth)}
            />
            <Button onClick={(event) => openDialog({ kind: "budget", id: null }, event)}>
              <PlusIcon />
              {t("budgets.budgetAdd")}
            </Button>
          </div>
        </header>
        {view.budgets.length === 0 ? (
          <p class="muted">{t("budgets.accountBudgetEmpty")}</p>
        ) : (
          <BudgetTable rows={view.budgets} spendingHeader={view.spending.header} onDialog={openDialog} />
        )}
      </section>

      <PlanTotalsFrame plan={view} />

      <section class="card plan-add" aria-labelledby="plan-add-title">
        <h2 id="plan-add-title" class="card-title">
          {t("budgets.addToMonthTitle")}
        </h2>
        <MonthNavigator
          title={add.title}
          isCurrentMonth={add.isCurrentMonth}
          onToday={() => moveAddMonth(view.currentMonth)}
          onPrevious={() => moveAddMonth(add.previousMonth)}
          onNext={() => moveAddMonth(add.nextMonth)}
        />
        <p class="muted">
          {t("budgets.addToMonthHelp")}"{t("budgets.addToMonth")}".
        </p>
        <div class="plan-add-action">
          <span title={add.canAdd ? undefined : t("budgets.nothingToAdd")}>
            <Button
              disabled={!add.canAdd || adding}
              title={add.canAdd ? undefined : t("budgets.nothingToAdd")}
              onClick={() => void addToMonth()}
            >
              <PlusIcon />
              {t("budgets.addToMonth")}
            </Button>
          </span>
        </div>
        {add.addedOn !== null && (
          <p class="notice notice-info" role="status">
            {add.addedOn}
          </p>
        )}
        {shownWarning !== null && (
          <p class="notice notice-warning" role="alert">
            {shownWarning}
          </p>
        )}
      </section>

      {dialog?.kind === "recurring" && (
        <RecurringDialog accountId={accountId} recurringId={dialog.id} onClose={closeDialog} />
      )}
      {dialog?.kind === "budget" && <BudgetDialog accountId={accountId} budgetId={dialog.id} onClose={closeDialog} />}
      {(dialog?.kind === "deleteRecurring" || dialog?.kind === "deleteBudget") && (
        <ConfirmDialog
          title={t("common.delete")}
          message={t(dialog.kind === "deleteRecurring" ? "budgets.confirmDeleteRecurring" : "budgets.confirmDeleteBudget")}
          onCancel={closeDialog}
          onConfirm={() => {
            const id = dialog.id;
            closeDialog();
            void api.run(dialog.kind === "deleteRecurring" ? "deleteRecurringOperation" : "deleteBudget", { id });
          }}
        />
      )}
    </div>
  );
}
