import type { Ref } from "preact";
import { api } from "../api/client";
import "./FormattedField.css";

/** The host's views that rewrite a typed amount or rate in their form. */
export type FieldFormat = "formatAmountField" | "formatRateField" | "formatWholeAmountField";

export interface FormattedFieldProps {
  id: string;
  value: string;
  onChange: (text: string) => void;
  affix?: string;
  format?: FieldFormat;
  disabled?: boolean;
  inputRef?: Ref<HTMLInputElement>;
  "aria-label"?: string;
}

/**
 * A mouse press on an amount field that does not hold the focus yet gives it
 * the focus with its whole content selected, where the press would otherwise
 * place the caret (the desktop window's web view does so after the focus).
 */
export function selectOnPress(event: MouseEvent): void {
  const input = event.currentTarget as HTMLInputElement;
  if (document.activeElement === input || input.disabled) return;
  event.preventDefault();
  input.focus();
  input.select();
}

/**
 * An amount or rate field: selects its whole content when it takes the focus
 * (also on a mouse press, which would otherwise place the caret), and when it
 * loses the focus rewrites a content that reads in the host's form.
 */
export function FormattedField({
  id,
  value,
  onChange,
  affix = "\u00a0€",
  format = "formatAmountField",
  disabled = false,
  inputRef,
  "aria-label": ariaLabel,
}: FormattedFieldProps) {
  return (
    <span class="amount-input">
      <input
        ref={inputRef}
        id={id}
        class="input"
        type="text"
        inputMode="decimal"
        autoComplete="off"
        aria-label={ariaLabel}
        disabled={disabled}
        value={value}
        onInput={(event) => onChange(event.currentTarget.value)}
        onFocus={(event) => event.currentTarget.select()}
        onMouseDown={selectOnPress}
        onBlur={(event) => {
          if (disabled) return;
          // The field's own text: the state that holds it may not be drawn yet
          // when the focus leaves right after typing.
          const input = event.currentTarget;
          const typed = input.value;
          void api
            .view(format, { text: typed })
            .then(({ text }) => {
              // Only when nothing was typed in the meantime.
              if (text !== null && input.value === typed) onChange(text);
            })
            .catch(() => undefined);
        }}
      />
      <span class="amount-affix" aria-hidden="true">
        {affix}
      </span>
    </span>
  );
}
