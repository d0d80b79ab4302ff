import type { Ref } from "preact";
import { FormattedField } from "./FormattedField";

export interface WholeEuroFieldProps {
  id: string;
  value: string;
  onChange: (text: string) => void;
  disabled?: boolean;
  inputRef?: Ref<HTMLInputElement>;
  "aria-label"?: string;
}

/**
 * An amount in whole euros: when it loses the focus, a text that reads as an
 * amount is rewritten rounded to the euro ("1 235"). What the dialog sends is
 * the text as it stands, so an amount with cents submitted with Enter keeps them.
 */
export function WholeEuroField(props: WholeEuroFieldProps) {
  return <FormattedField {...props} format="formatWholeAmountField" />;
}
