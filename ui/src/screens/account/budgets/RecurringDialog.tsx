import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../../api/client";
import { closeUnreadDialog } from "../../../api/failures";
import { CategorySelect } from "../../../components/categories";
import { ModalDialog } from "../../../components/ModalDialog";
import { t } from "../../../i18n";
import { FormattedField } from "../../../components/FormattedField";
import type { RecurringDialogView, RecurringFormTexts } from "./api";
import { DialogFooter } from "../../../components/DialogFooter";
import { Field } from "../../../components/Field";
import { useQuery } from "../../../useQuery";

export interface RecurringDialogProps {
  accountId: string;
  /** The recurring operation to edit; null to add one. */
  recurringId: string | null;
  onClose: () => void;
}

function RecurringForm({
  accountId,
  recurringId,
  view,
  onClose,
}: {
  accountId: string;
  recurringId: string | null;
  view: RecurringDialogView;
  onClose: () => void;
}) {
  const [values, setValues] = useState<RecurringFormTexts>(view.values);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const labelRef = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (view.mode === "add") labelRef.current?.focus();
  }, []);
  const set = (patch: Partial<RecurringFormTexts>) => setValues((current) => ({ ...current, ...patch }));
  const isTransfer = values.categoryId === view.transferCategoryId;
  const optional = (key: string) => `${t(key)} (${t("common.optional")})`;

  const onSubmit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      const answer =
        recurringId === null
          ? await api.command("createRecurringOperation", { ...values, accountId })
          : await api.command("upsertRecurringOperation", { ...values, id: recurringId });
      if (answer.ok) onClose();
      else setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="form plan-form" aria-labelledby="recurring-dialog-title" onSubmit={onSubmit}>
      <Field label={t("operations.label")}>
        <input
          ref={labelRef}
          class="input"
          type="text"
          autoComplete="off"
          value={values.label}
          onInput={(event) => set({ label: event.currentTarget.value })}
        />
      </Field>
      <Field label={t("operations.type")}>
        <select
          class="input"
          value={values.type}
          onChange={(event) =>
            set({
              type: event.currentTarget.value === "income" ? "income" : "expense",
              categoryId: "",
              destinationAccountId: "",
            })
          }
        >
          <option value="expense">{t("operations.expense")}</option>
          <option value="income">{t("operations.income")}</option>
        </select>
      </Field>
      <Field label={optional("operations.category")}>
        <CategorySelect
          groups={view.categories[values.type]}
          value={values.categoryId}
          emptyOption={t("operations.none")}
          onChange={(categoryId) =>
            set(
              categoryId === view.transferCategoryId ? { categoryId } : { categoryId, destinationAccountId: "" },
            )
          }
        />
      </Field>
      {isTransfer && (
        <Field label={optional("operations.destinationAccount")}>
          <select
            class="input"
            value={values.destinationAccountId}
            onChange={(event) => set({ destinationAccountId: event.currentTarget.value })}
          >
            <option value="">{t("operations.none")}</option>
            {view.destinationGroups.map((group) => (
              <optgroup key={group.heading} label={group.heading}>
                {group.accounts.map((account) => (
                  <option key={account.id} value={account.id}>
                    {account.name}
                  </option>
                ))}
              </optgroup>
            ))}
          </select>
        </Field>
      )}
      <Field label={t("budgets.dayOfMonth")}>
        <input
          class="input plan-day-input"
          type="text"
          inputMode="numeric"
          autoComplete="off"
          value={values.day}
          onInput={(event) => set({ day: event.currentTarget.value })}
        />
      </Field>
      <Field id="recurring-amount" label={t("budgets.amount")}>
        <FormattedField id="recurring-amount" value={values.amount} onChange={(amount) => set({ amount })} />
      </Field>
      <DialogFooter error={error} busy={busy} onCancel={onClose} />
    </form>
  );
}

/** The add and edit dialog of a recurring operation. */
export function RecurringDialog({ accountId, recurringId, onClose }: RecurringDialogProps) {
  // The form starts from the values read when it opens.
  const { data: view } = useQuery("recurringDialog", { accountId, id: recurringId ?? "" }, { onError: closeUnreadDialog(onClose) });
  if (!view) return null;
  return (
    <ModalDialog title={view.title} titleId="recurring-dialog-title" onClose={onClose}>
      <RecurringForm accountId={accountId} recurringId={recurringId} view={view} onClose={onClose} />
    </ModalDialog>
  );
}
