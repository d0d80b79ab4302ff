import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { Button } from "../../components/Button";
import { t } from "../../i18n";
import type { AccountDialogView, AccountFormTexts, AccountTypeName } from "./api";

export interface AccountFormProps {
  view: AccountDialogView;
  titleId: string;
  onCancel: () => void;
  onSaved: (id: string) => void;
}

/**
 * An amount field: selects its whole content when it takes the focus (also
 * on a mouse press, which would otherwise place the caret), and when it loses
 * the focus rewrites a content that reads as an amount in the host's form.
 */
export function AmountField({ id, value, onChange }: { id: string; value: string; onChange: (text: string) => void }) {
  const inputRef = useRef<HTMLInputElement>(null);
  const latest = useRef(value);
  latest.current = value;
  return (
    <span class="amount-input">
      <input
        ref={inputRef}
        id={id}
        class="input"
        type="text"
        inputMode="decimal"
        autoComplete="off"
        value={value}
        onInput={(event) => onChange(event.currentTarget.value)}
        onFocus={(event) => event.currentTarget.select()}
        onMouseDown={(event) => {
          const input = event.currentTarget;
          if (document.activeElement === input) return;
          event.preventDefault();
          input.focus();
          input.select();
        }}
        onBlur={() => {
          const typed = latest.current;
          void api
            .view("formatAmountField", { text: typed })
            .then(({ text }) => {
              // Only when nothing was typed in the meantime.
              if (text !== null && latest.current === typed) onChange(text);
            })
            .catch(() => undefined);
        }}
      />
      <span class="amount-affix" aria-hidden="true">
        {"\u00a0€"}
      </span>
    </span>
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
      <label class="field">
        <span class="field-label">{t("accounts.name")}</span>
        <input
          ref={nameRef}
          class="input"
          type="text"
          required
          value={values.name}
          onInput={(event) => set("name", event.currentTarget.value)}
        />
      </label>
      <label class="field">
        <span class="field-label">{t("accounts.type")}</span>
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
      </label>
      {/* The savings contract type goes here. */}
      <label class="field">
        <span class="field-label">{t("accounts.bank")}</span>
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
      </label>
      {/* The credit fields, then the savings contract number, go here. */}
      {type === "checking" && (
        <label class="field">
          <span class="field-label">{t("accounts.iban")}</span>
          <input
            class="input"
            type="text"
            autoComplete="off"
            value={values.iban}
            onInput={(event) => set("iban", event.currentTarget.value)}
          />
        </label>
      )}
      {type !== "credit" && (
        <div class="field">
          <label class="field-label" for="account-initial-balance">
            {t("accounts.initialBalance")}
          </label>
          <AmountField
            id="account-initial-balance"
            value={values.initialBalance}
            onChange={(text) => set("initialBalance", text)}
          />
        </div>
      )}
      {/* The savings rate and its read-only ceiling go here. */}
      <p class="form-error" role="alert">
        {error ?? ""}
      </p>
      <div class="dialog-actions">
        <Button variant="secondary" onClick={onCancel}>
          {t("common.cancel")}
        </Button>
        <Button type="submit" disabled={busy}>
          {t("common.save")}
        </Button>
      </div>
    </form>
  );
}
