import type { Ref } from "preact";
import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { Button } from "../../components/Button";
import { ModalDialog } from "../../components/ModalDialog";
import { DialogFooter } from "../../components/DialogFooter";
import { WholeEuroField } from "../../components/WholeEuroField";
import { Field } from "../../components/Field";
import { useQuery } from "../../useQuery";
import { t } from "../../i18n";
import type { ExpenseFormTexts, ExpenseRowView, IncomeFormTexts, IncomeRole, IncomeRowView } from "./api";

const roles: IncomeRole[] = ["salary", "rent", "other"];

/** A labelled one-line text field. */
export function TextField({
  id,
  label,
  value,
  onInput,
  inputRef,
  list,
}: {
  id: string;
  label: string;
  value: string;
  onInput: (value: string) => void;
  inputRef?: Ref<HTMLInputElement>;
  /** The id of a list of suggestions. */
  list?: string;
}) {
  return (
    <Field id={id} label={label}>
      <input
        ref={inputRef}
        id={id}
        class="input"
        type="text"
        autoComplete="off"
        list={list}
        value={value}
        onInput={(event) => onInput(event.currentTarget.value)}
      />
    </Field>
  );
}

/** A check box with its text on the right. */
export function CheckField({
  label,
  checked,
  onChange,
  hint,
  hintId,
}: {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  hint?: string;
  hintId?: string;
}) {
  return (
    <div class="field">
      <label class="check-field">
        <input
          type="checkbox"
          checked={checked}
          aria-describedby={hint ? hintId : undefined}
          onChange={(event) => onChange(event.currentTarget.checked)}
        />
        <span>{label}</span>
      </label>
      {hint && (
        <p id={hintId} class="field-hint muted small">
          {hint}
        </p>
      )}
    </div>
  );
}

/**
 * Sends a dialog's texts to the host, which checks them and answers the first
 * failure; the dialog closes on success.
 */
function useSubmit(send: () => Promise<{ ok: boolean; error?: string }>, onClose: () => void) {
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const onSubmit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      const answer = await send();
      if (answer.ok) onClose();
      else setError(answer.error ?? null);
    } finally {
      setBusy(false);
    }
  };
  return { error, busy, onSubmit };
}

/** Focuses a field once, when the dialog opens. */
function useFirstFocus<E extends HTMLElement>() {
  const ref = useRef<E>(null);
  useEffect(() => {
    ref.current?.focus();
  }, []);
  return ref;
}

function MonthsField({ value, onChange }: { value: string; onChange: (months: string) => void }) {
  return (
    <Field id="situation-months" label={t("situation.monthsInYear")} hint={t("situation.monthsHint")}>
      <input
        id="situation-months"
        class="input situation-months-input"
        type="text"
        inputMode="numeric"
        autoComplete="off"
        value={value}
        onInput={(event) => onChange(event.currentTarget.value)}
      />
    </Field>
  );
}

export function IncomeDialog({ row, onClose }: { row: IncomeRowView | null; onClose: () => void }) {
  const [values, setValues] = useState<IncomeFormTexts>(
    row
      ? {
          label: row.label,
          amount: row.amountField,
          months: String(row.monthsInYear),
          role: row.role,
          rentCushion: row.rentCushion,
        }
      : { label: "", amount: "", months: "12", role: "salary", rentCushion: false },
  );
  const set = (patch: Partial<IncomeFormTexts>) => setValues((current) => ({ ...current, ...patch }));
  const labelRef = useFirstFocus<HTMLInputElement>();
  const { error, busy, onSubmit } = useSubmit(
    () => api.command("saveIncome", { ...values, id: row?.id ?? "" }),
    onClose,
  );
  const title = t(row ? "situation.incomeEdit" : "situation.incomeAdd");
  return (
    <ModalDialog title={title} titleId="income-dialog-title" onClose={onClose}>
      <form class="form" aria-labelledby="income-dialog-title" onSubmit={onSubmit}>
        <TextField
          id="income-label"
          label={t("situation.label")}
          inputRef={labelRef}
          value={values.label}
          onInput={(label) => set({ label })}
        />
        <Field id="income-role" label={t("situation.role")} hint={t(`situation.roleHints.${values.role}`)}>
          <select
            id="income-role"
            class="input"
            value={values.role}
            onChange={(event) => {
              const role = event.currentTarget.value as IncomeRole;
              set(role === "rent" ? { role } : { role, rentCushion: false });
            }}
          >
            {roles.map((role) => (
              <option key={role} value={role}>
                {t(`situation.roles.${role}`)}
              </option>
            ))}
          </select>
        </Field>
        <Field id="income-amount" label={t("situation.monthlyAmount")}>
          <WholeEuroField id="income-amount" value={values.amount} onChange={(amount) => set({ amount })} />
        </Field>
        <MonthsField value={values.months} onChange={(months) => set({ months })} />
        {values.role === "rent" && (
          <CheckField
            label={t("situation.rentCushion")}
            checked={values.rentCushion}
            onChange={(rentCushion) => set({ rentCushion })}
          />
        )}
        <DialogFooter error={error} busy={busy} onCancel={onClose} />
      </form>
    </ModalDialog>
  );
}

/** A detail line as the dialog keeps it: a key of its own, the stored id (or ""), and its texts. */
interface DetailDraft {
  key: number;
  id: string;
  label: string;
  amount: string;
}

/** What the disabled monthly amount shows: the host's sum of the detail amounts. */
function useDetailSum(details: DetailDraft[]): string {
  const amounts = details.map((detail) => detail.amount).join("\n");
  const { data } = useQuery("expenseDetailSum", details.length > 0 ? { amounts } : null);
  return data?.text ?? "";
}

export function ExpenseDialog({ row, onClose }: { row: ExpenseRowView | null; onClose: () => void }) {
  const nextKey = useRef(0);
  const draft = (id: string, label: string, amount: string): DetailDraft => ({ key: nextKey.current++, id, label, amount });
  const [values, setValues] = useState<Omit<ExpenseFormTexts, "details">>(
    row
      ? { label: row.label, amount: row.amountField, months: String(row.monthsInYear), inDebtRatio: row.inDebtRatio }
      : { label: "", amount: "", months: "12", inDebtRatio: false },
  );
  const [details, setDetails] = useState<DetailDraft[]>(() =>
    (row?.details ?? []).map((detail) => draft(detail.id, detail.label, detail.amountField)),
  );
  const set = (patch: Partial<typeof values>) => setValues((current) => ({ ...current, ...patch }));
  const setDetail = (key: number, patch: Partial<DetailDraft>) =>
    setDetails((current) => current.map((detail) => (detail.key === key ? { ...detail, ...patch } : detail)));
  const sum = useDetailSum(details);
  const labelRef = useFirstFocus<HTMLInputElement>();
  const focusKey = useRef<number | null>(null);
  const detailsRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // A detail line just added takes the focus on its label.
    if (focusKey.current === null) return;
    detailsRef.current?.querySelector<HTMLInputElement>(`[data-detail="${focusKey.current}"]`)?.focus();
    focusKey.current = null;
  }, [details.length]);
  const { error, busy, onSubmit } = useSubmit(
    () =>
      api.command("saveExpense", {
        ...values,
        id: row?.id ?? "",
        details: details.map(({ id, label, amount }) => ({ id, label, amount })),
      }),
    onClose,
  );
  const title = t(row ? "situation.expenseEdit" : "situation.expenseAdd");
  const hasDetails = details.length > 0;
  return (
    <ModalDialog title={title} titleId="expense-dialog-title" onClose={onClose}>
      <form class="form" aria-labelledby="expense-dialog-title" onSubmit={onSubmit}>
        <TextField
          id="expense-label"
          label={t("situation.label")}
          inputRef={labelRef}
          value={values.label}
          onInput={(label) => set({ label })}
        />
        <Field id="expense-amount" label={t("situation.monthlyAmount")}>
          <WholeEuroField
            id="expense-amount"
            value={hasDetails ? sum : values.amount}
            disabled={hasDetails}
            onChange={(amount) => set({ amount })}
          />
        </Field>
        <MonthsField value={values.months} onChange={(months) => set({ months })} />
        <CheckField
          label={t("situation.inDebtRatio")}
          checked={values.inDebtRatio}
          onChange={(inDebtRatio) => set({ inDebtRatio })}
        />
        <fieldset class="situation-details" aria-describedby="expense-details-hint">
          <legend class="field-label">{t("situation.details")}</legend>
          <p id="expense-details-hint" class="muted small">
            {t("situation.detailsHint")}
          </p>
          <div ref={detailsRef} class="situation-detail-lines">
            {details.map((detail) => (
              <div key={detail.key} class="situation-detail-line">
                <input
                  class="input"
                  type="text"
                  autoComplete="off"
                  data-detail={detail.key}
                  aria-label={t("situation.detailLabel")}
                  placeholder={t("situation.detailLabel")}
                  value={detail.label}
                  onInput={(event) => setDetail(detail.key, { label: event.currentTarget.value })}
                />
                <WholeEuroField
                  id={`expense-detail-${detail.key}`}
                  aria-label={t("situation.detailAmount")}
                  value={detail.amount}
                  onChange={(amount) => setDetail(detail.key, { amount })}
                />
                <Button
                  variant="ghost"
                  class="btn-small"
                  aria-label={
                    detail.label.trim() === ""
                      ? t("situation.detailRemove")
                      : `${t("situation.detailRemove")} ${detail.label.trim()}`
                  }
                  onClick={() => setDetails((current) => current.filter((other) => other.key !== detail.key))}
                >
                  {t("situation.detailRemove")}
                </Button>
              </div>
            ))}
          </div>
          <div>
            <Button
              variant="secondary"
              onClick={() => {
                const added = draft("", "", "");
                focusKey.current = added.key;
                setDetails((current) => [...current, added]);
              }}
            >
              {t("situation.detailAdd")}
            </Button>
          </div>
        </fieldset>
        <DialogFooter error={error} busy={busy} onCancel={onClose} />
      </form>
    </ModalDialog>
  );
}
