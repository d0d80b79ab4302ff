import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { t } from "../../i18n";
import { DateField } from "../../components/DateField";
import { FormattedField } from "../../components/FormattedField";
import type { AccountDialogView, AccountFormTexts, AccountTypeName, CreditFormTexts, SavingsFormTexts } from "./api";
import { DialogFooter } from "../../components/DialogFooter";
import { Field } from "../../components/Field";
import { useQuery } from "../../useQuery";

export interface AccountFormProps {
  view: AccountDialogView;
  titleId: string;
  onCancel: () => void;
  onSaved: (id: string) => void;
}

/** The "Mensualité" line: what the host reads in the typed terms, hidden while they do not read. */
function useTypedInstallment(credit: CreditFormTexts, active: boolean): string | null {
  const { amount, annualRate, installments, insurance } = credit;
  const { data } = useQuery("creditInstallment", active ? { amount, annualRate, installments, insurance } : null);
  return data?.text ?? null;
}

function CreditFields({ credit, onChange }: { credit: CreditFormTexts; onChange: (patch: Partial<CreditFormTexts>) => void }) {
  const installment = useTypedInstallment(credit, true);
  return (
    <>
      <Field label={t("accounts.savings.contractNumber")}>
        <input
          class="input"
          type="text"
          autoComplete="off"
          value={credit.contractNumber}
          onInput={(event) => onChange({ contractNumber: event.currentTarget.value })}
        />
      </Field>
      <Field id="credit-amount" label={t("accounts.credit.amount")}>
        <FormattedField id="credit-amount" value={credit.amount} onChange={(amount) => onChange({ amount })} />
      </Field>
      <Field id="credit-rate" label={t("accounts.credit.annualRateInput")}>
        <FormattedField
          id="credit-rate"
          value={credit.annualRate}
          affix={"\u00a0%"}
          format="formatRateField"
          onChange={(annualRate) => onChange({ annualRate })}
        />
      </Field>
      <Field label={t("accounts.credit.installments")}>
        <input
          class="input"
          type="text"
          inputMode="numeric"
          autoComplete="off"
          value={credit.installments}
          onInput={(event) => onChange({ installments: event.currentTarget.value })}
        />
      </Field>
      <Field label={t("accounts.credit.startDate")}>
        <DateField value={credit.startDate} onChange={(startDate) => onChange({ startDate })} />
      </Field>
      <Field id="credit-insurance" label={t("accounts.credit.insurance")}>
        <FormattedField
          id="credit-insurance"
          value={credit.insurance}
          onChange={(insurance) => onChange({ insurance })}
        />
      </Field>
      {installment !== null && (
        <p class="field credit-payment-line" aria-live="polite">
          <span class="field-label">{t("accounts.credit.paymentTotal")}</span>
          <output class="credit-payment-value">{installment}</output>
        </p>
      )}
    </>
  );
}

export function AccountForm({ view, titleId, onCancel, onSaved }: AccountFormProps) {
  const [values, setValues] = useState<AccountFormTexts>(view.values);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (view.mode === "add") nameRef.current?.focus();
  }, []);

  const set = <K extends keyof AccountFormTexts>(key: K, value: AccountFormTexts[K]) =>
    setValues((current) => ({ ...current, [key]: value }));
  const type: AccountTypeName = values.accountType;
  const setSavings = (patch: Partial<SavingsFormTexts>) =>
    setValues((current) => ({ ...current, savings: { ...current.savings, ...patch } }));
  // A stored type outside the eight shows as the empty choice.
  const contractType = view.contractTypes.find((option) => option.value === values.savings.contractType);
  const ceiling = contractType?.ceiling ?? null;

  const onSubmit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      const answer = await api.command("saveAccount", values);
      if (answer.ok) onSaved(answer.id);
      else setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <form class="form account-form" aria-labelledby={titleId} onSubmit={onSubmit}>
      <Field label={t("accounts.name")}>
        <input
          ref={nameRef}
          class="input"
          type="text"
          required
          value={values.name}
          onInput={(event) => set("name", event.currentTarget.value)}
        />
      </Field>
      <Field label={t("accounts.type")}>
        <select
          class="input"
          value={type}
          onChange={(event) => set("accountType", event.currentTarget.value as AccountTypeName)}
        >
          {view.types.map((option) => (
            <option key={option.value} value={option.value}>
              {option.label}
            </option>
          ))}
        </select>
      </Field>
      {type === "savings" && (
        <Field label={t("accounts.savings.contractType")}>
          <select
            class="input"
            value={contractType?.value ?? ""}
            onChange={(event) => setSavings({ contractType: event.currentTarget.value })}
          >
            {view.contractTypes.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </Field>
      )}
      <Field label={t("accounts.bank")}>
        <select
          class="input"
          required
          value={values.bankId}
          onChange={(event) => set("bankId", event.currentTarget.value)}
        >
          {view.banks.map((bank) => (
            <option key={bank.id} value={bank.id}>
              {bank.name}
            </option>
          ))}
        </select>
      </Field>
      {type === "credit" && (
        <CreditFields
          credit={values.credit}
          onChange={(patch) => setValues((current) => ({ ...current, credit: { ...current.credit, ...patch } }))}
        />
      )}
      {type === "savings" && (
        <Field label={t("accounts.savings.contractNumber")}>
          <input
            class="input"
            type="text"
            autoComplete="off"
            value={values.savings.contractNumber}
            onInput={(event) => setSavings({ contractNumber: event.currentTarget.value })}
          />
        </Field>
      )}
      {type === "checking" && (
        <Field label={t("accounts.iban")}>
          <input
            class="input"
            type="text"
            autoComplete="off"
            value={values.iban}
            onInput={(event) => set("iban", event.currentTarget.value)}
          />
        </Field>
      )}
      {type !== "credit" && (
        <Field id="account-initial-balance" label={t("accounts.initialBalance")}>
          <FormattedField
            id="account-initial-balance"
            value={values.initialBalance}
            onChange={(text) => set("initialBalance", text)}
          />
        </Field>
      )}
      {type === "savings" && (
        <Field id="savings-rate" label={t("accounts.savings.annualRate")}>
          <FormattedField
            id="savings-rate"
            value={values.savings.annualRate}
            affix={"\u00a0%"}
            format="formatRateField"
            onChange={(annualRate) => setSavings({ annualRate })}
          />
        </Field>
      )}
      {type === "savings" && ceiling !== null && (
        <p class="field savings-ceiling-line" aria-live="polite">
          <span class="field-label">{t("accounts.savings.ceiling")}</span>
          <output class="credit-payment-value">{ceiling}</output>
        </p>
      )}
      <DialogFooter error={error} busy={busy} onCancel={onCancel} />
    </form>
  );
}
