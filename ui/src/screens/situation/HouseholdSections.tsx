import type { ComponentChildren } from "preact";
import { api } from "../../api/client";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { EditIcon, PlusIcon, TrashIcon } from "../../components/icons";
import { t } from "../../i18n";
import type { ExpenseRowView, IncomeRowView, LinesView } from "./api";
import { ExpenseDialog, IncomeDialog } from "./HouseholdDialogs";
import { SituationTable, type Column } from "./SituationTable";
import type { SituationDialog } from "./SituationScreen";

export interface SectionProps<Row> {
  lines: LinesView<Row>;
  dialog: SituationDialog | null;
  onDialog: (dialog: SituationDialog, event: MouseEvent) => void;
  onClose: () => void;
}

/** The edit and delete buttons of a line, named after the line. */
export function LineActions({
  editName,
  editTitle,
  deleteName,
  deleteTitle,
  onEdit,
  onDelete,
}: {
  editName: string;
  editTitle: string;
  deleteName: string;
  deleteTitle: string;
  onEdit: (event: MouseEvent) => void;
  onDelete: (event: MouseEvent) => void;
}) {
  return (
    <span class="situation-actions">
      <button type="button" class="icon-button" title={editTitle} aria-label={editName} onClick={onEdit}>
        <EditIcon />
      </button>
      <button
        type="button"
        class="icon-button icon-button-danger"
        title={deleteTitle}
        aria-label={deleteName}
        onClick={onDelete}
      >
        <TrashIcon />
      </button>
    </span>
  );
}

/** A card of the situation screen: its title, its add button and its content. */
export function SituationCard({
  id,
  title,
  lead,
  action,
  children,
}: {
  id: string;
  title: string;
  lead?: string;
  action?: ComponentChildren;
  children?: ComponentChildren;
}) {
  return (
    <section class="card situation-card" aria-labelledby={id}>
      <header class="situation-card-head">
        <div>
          <h2 id={id} class="card-title">
            {title}
          </h2>
          {lead && <p class="muted">{lead}</p>}
        </div>
        {action}
      </header>
      {children}
    </section>
  );
}

function AddButton({ text, onClick }: { text: string; onClick: (event: MouseEvent) => void }) {
  return (
    <Button variant="secondary" onClick={onClick}>
      <PlusIcon />
      {text}
    </Button>
  );
}

function lineActions(label: string, onEdit: (event: MouseEvent) => void, onDelete: (event: MouseEvent) => void) {
  return (
    <LineActions
      editName={`${t("situation.edit")} ${label}`}
      editTitle={t("situation.edit")}
      deleteName={`${t("common.delete")} ${label}`}
      deleteTitle={t("common.delete")}
      onEdit={onEdit}
      onDelete={onDelete}
    />
  );
}

function ConfirmLineDeletion({ command, id, onClose }: { command: "deleteIncome" | "deleteExpense"; id: string; onClose: () => void }) {
  return (
    <ConfirmDialog
      title={t("common.delete")}
      message={t("situation.confirmDelete")}
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void api.run(command, { id });
      }}
    />
  );
}

/** The line being edited; null when adding (or when the line is gone, which then adds). */
function findRow<Row extends { id: string }>(rows: Row[], id: string | null): Row | null {
  return id === null ? null : (rows.find((row) => row.id === id) ?? null);
}

/** The footer line of both tables: the monthly and yearly totals. */
function TotalsRow({ lines, before, between, after }: { lines: LinesView<unknown>; before: number; between: number; after: number }) {
  const empty = (count: number) => Array.from({ length: count }, (_, index) => <td key={index} />);
  return (
    <tfoot>
      <tr class="situation-total-row">
        <th scope="row">{t("situation.total")}</th>
        {empty(before)}
        <td class="situation-number">{lines.monthlyTotal}</td>
        {empty(between)}
        <td class="situation-number">{lines.yearlyTotal}</td>
        {empty(after)}
      </tr>
    </tfoot>
  );
}

/** The monthly amount, the months it counts in a year and the yearly amount. */
const periodColumns = (): Column[] => [
  { text: t("situation.month"), number: true },
  { text: t("situation.monthsInYear"), number: true },
  { text: t("situation.year"), number: true },
];

/** A table of lines: its headings, the rows given as children, then the totals. */
function LinesTable({
  titleId,
  columns,
  lines,
  totalsAt,
  children,
}: {
  titleId: string;
  columns: Column[];
  lines: LinesView<unknown>;
  /** The empty cells before the monthly total, between the totals and after them. */
  totalsAt: [number, number, number];
  children: ComponentChildren;
}) {
  return (
    <SituationTable titleId={titleId} kind="lines" columns={columns} actions>
      {children}
      <TotalsRow lines={lines} before={totalsAt[0]} between={totalsAt[1]} after={totalsAt[2]} />
    </SituationTable>
  );
}

export function IncomesSection({ lines, dialog, onDialog, onClose }: SectionProps<IncomeRowView>) {
  const editing = dialog?.kind === "income" ? dialog : null;
  return (
    <SituationCard
      id="situation-incomes-title"
      title={t("situation.incomeTitle")}
      action={<AddButton text={t("situation.incomeAdd")} onClick={(event) => onDialog({ kind: "income", id: null }, event)} />}
    >
      {lines.rows.length === 0 ? (
        <p class="muted">{t("situation.incomeEmpty")}</p>
      ) : (
        <LinesTable
          titleId="situation-incomes-title"
          columns={[
            { text: t("situation.label") },
            { text: t("situation.role") },
            ...periodColumns(),
            { text: t("situation.rentCushionColumn") },
          ]}
          lines={lines}
          totalsAt={[1, 1, 2]}
        >
          <tbody>
            {lines.rows.map((row) => (
              <tr key={row.id}>
                <td class="situation-text" title={row.label}>{row.label}</td>
                <td>{row.roleText}</td>
                <td class="situation-number">{row.monthly}</td>
                <td class="situation-number">{row.monthsInYear}</td>
                <td class="situation-number">{row.yearly}</td>
                <td>{row.cushion}</td>
                <td>
                  {lineActions(
                    row.label,
                    (event) => onDialog({ kind: "income", id: row.id }, event),
                    (event) => onDialog({ kind: "deleteIncome", id: row.id }, event),
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </LinesTable>
      )}
      {editing && <IncomeDialog row={findRow(lines.rows, editing.id)} onClose={onClose} />}
      {dialog?.kind === "deleteIncome" && <ConfirmLineDeletion command="deleteIncome" id={dialog.id} onClose={onClose} />}
    </SituationCard>
  );
}

export function ExpensesSection({ lines, dialog, onDialog, onClose }: SectionProps<ExpenseRowView>) {
  const editing = dialog?.kind === "expense" ? dialog : null;
  return (
    <SituationCard
      id="situation-expenses-title"
      title={t("situation.expensesTitle")}
      action={
        <AddButton text={t("situation.expenseAdd")} onClick={(event) => onDialog({ kind: "expense", id: null }, event)} />
      }
    >
      {lines.rows.length === 0 ? (
        <p class="muted">{t("situation.expensesEmpty")}</p>
      ) : (
        <LinesTable
          titleId="situation-expenses-title"
          columns={[{ text: t("situation.label") }, ...periodColumns(), { text: t("situation.inDebtRatioColumn") }]}
          lines={lines}
          totalsAt={[0, 1, 2]}
        >
          {lines.rows.map((row) => (
            <tbody key={row.id}>
              <tr>
                <td class="situation-text" title={row.label}>{row.label}</td>
                <td class="situation-number">{row.monthly}</td>
                <td class="situation-number">{row.monthsInYear}</td>
                <td class="situation-number">{row.yearly}</td>
                <td>{row.inDebtRatioText}</td>
                <td>
                  {lineActions(
                    row.label,
                    (event) => onDialog({ kind: "expense", id: row.id }, event),
                    (event) => onDialog({ kind: "deleteExpense", id: row.id }, event),
                  )}
                </td>
              </tr>
              {row.details.map((detail) => (
                <tr key={detail.id} class="situation-detail-row">
                  <td class="situation-text" title={detail.label}>{detail.label}</td>
                  <td class="situation-number">{detail.monthly}</td>
                  <td colSpan={4} />
                </tr>
              ))}
            </tbody>
          ))}
        </LinesTable>
      )}
      {editing && <ExpenseDialog row={findRow(lines.rows, editing.id)} onClose={onClose} />}
      {dialog?.kind === "deleteExpense" && (
        <ConfirmLineDeletion command="deleteExpense" id={dialog.id} onClose={onClose} />
      )}
    </SituationCard>
  );
}
