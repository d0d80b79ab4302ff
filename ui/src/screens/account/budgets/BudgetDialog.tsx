import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../../api/client";
import { closeUnreadDialog } from "../../../api/failures";
import { CategorySelect } from "../../../components/categories";
import { FormattedField } from "../../../components/FormattedField";
import { ModalDialog } from "../../../components/ModalDialog";
import { t } from "../../../i18n";
import type { BudgetDialogView, BudgetFormTexts } from "./api";
import { DialogFooter } from "../../../components/DialogFooter";
import { Field } from "../../../components/Field";
import { useQuery } from "../../../useQuery";

export interface BudgetDialogProps {
  accountId: string;
  /** The budget to edit; null to add one. */
  budgetId: string | null;
  onClose: () => void;
}

function BudgetForm({
  accountId,
  budgetId,
  view,
  onClose,
}: {
  accountId: string;
  budgetId: string | null;
  view: BudgetDialogView;
  onClose: () => void;
}) {
  const [values, setValues] = useState<BudgetFormTexts>(view.values);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const categoryRef = useRef<HTMLSelectElement>(null);
  useEffect(() => {
    if (view.mode === "add") categoryRef.current?.focus();
  }, []);

  const onSubmit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      const answer = await api.command("saveBudget", { ...values, id: budgetId ?? "", accountId });
      if (answer.ok) onClose();
      else setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="form plan-form" aria-labelledby="budget-dialog-title" onSubmit={onSubmit}>
      <Field label={t("budgets.expenseCategory")}>
        <CategorySelect
          selectRef={categoryRef}
          groups={view.categories}
          value={values.categoryId}
          onChange={(categoryId) => setValues((current) => ({ ...current, categoryId }))}
        />
      </Field>
      <Field id="budget-amount" label={t("budgets.budgetedAmount")}>
        <FormattedField
          id="budget-amount"
          value={values.amount}
          onChange={(amount) => setValues((current) => ({ ...current, amount }))}
        />
      </Field>
      <DialogFooter error={error} busy={busy} onCancel={onClose} />
    </form>
  );
}

/** The add and edit dialog of a budget. */
export function BudgetDialog({ accountId, budgetId, onClose }: BudgetDialogProps) {
  const { data: view } = useQuery("budgetDialog", { accountId, id: budgetId ?? "" }, { onError: closeUnreadDialog(onClose) });
  if (!view) return null;
  return (
    <ModalDialog title={view.title} titleId="budget-dialog-title" onClose={onClose}>
      <BudgetForm accountId={accountId} budgetId={budgetId} view={view} onClose={onClose} />
    </ModalDialog>
  );
}
