import type { Ref } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { t } from "../i18n";

/** The French form of a calendar date ("2026-12-29" gives "29/12/2026"); other texts unchanged. */
export function dateFieldText(value: string): string {
  const iso = /^(\d{4})-(\d{2})-(\d{2})$/.exec(value);
  return iso ? `${iso[3]}/${iso[2]}/${iso[1]}` : value;
}

const separators = "/ .-";

/**
 * Lays out what is typed as jj/mm/aaaa while it is typed: digits typed straight
 * through move on to the month after two and to the year after two more; a
 * separator (slash, space, dot, hyphen) ends the day or the month, a single
 * digit then taking a leading zero ("1/2/2026" gives "01/02/2026"). A
 * calendar date (2026-12-29) pasted whole is shown in the French form. The
 * host reads the result.
 */
export function layOutTypedDate(typed: string): string {
  // A calendar date pasted whole shows in the French form.
  if (/^\d{4}-\d{2}-\d{2}$/.test(typed.trim())) return dateFieldText(typed.trim());
  const groups: string[] = [""];
  for (const char of typed) {
    const group = groups.length - 1;
    if (char >= "0" && char <= "9") {
      if (group < 2 && groups[group]!.length === 2) groups.push("");
      const last = groups.length - 1;
      if (last === 2 && groups[last]!.length === 4) continue;
      groups[last] += char;
    } else if (separators.includes(char) && group < 2 && groups[group] !== "") {
      groups[group] = groups[group]!.padStart(2, "0");
      groups.push("");
    }
  }
  return groups.join("/");
}

export interface DateFieldProps {
  /** The text shown; a calendar date ("2026-12-29") shows in its French form. */
  value: string;
  /** Called with the laid-out text on every keystroke. */
  onChange: (text: string) => void;
  id?: string;
  class?: string;
  "aria-label"?: string;
  inputRef?: Ref<HTMLInputElement>;
  onKeyDown?: (event: KeyboardEvent) => void;
  onBlur?: (event: FocusEvent) => void;
}

/**
 * The one field in which a date is typed: jj/mm/aaaa whatever the language of
 * the desktop or the browser, read the way a French user means it.
 */
export function DateField({
  value,
  onChange,
  id,
  class: extra,
  "aria-label": ariaLabel,
  inputRef,
  onKeyDown,
  onBlur,
}: DateFieldProps) {
  const own = useRef<HTMLInputElement | null>(null);
  // Set when a keystroke laid the text out: the caret goes back to its end.
  const laidOut = useRef(false);
  const shown = dateFieldText(value);

  useLayoutEffect(() => {
    const input = own.current;
    const moved = laidOut.current;
    laidOut.current = false;
    if (!input || !moved || document.activeElement !== input) return;
    input.setSelectionRange(input.value.length, input.value.length);
  });

  return (
    <input
      ref={(element) => {
        own.current = element;
        if (typeof inputRef === "function") inputRef(element);
        else if (inputRef) inputRef.current = element;
      }}
      id={id}
      class={extra ?? "input"}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      placeholder={t("common.datePlaceholder")}
      maxLength={10}
      data-date-field=""
      aria-label={ariaLabel}
      value={shown}
      onInput={(event) => {
        const input = event.currentTarget;
        // Digits typed straight through are laid out as they come; an edit
        // inside the text is left as typed (the host reads "3/12/2026" too).
        if ((input.selectionStart ?? input.value.length) !== input.value.length) {
          onChange(input.value);
          return;
        }
        const text = layOutTypedDate(input.value);
        laidOut.current = true;
        // The field shows the laid-out text even when the caller keeps the same value.
        input.value = text;
        onChange(text);
      }}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
    />
  );
}
