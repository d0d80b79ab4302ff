import "./AmountDisplay.css";

export type AmountKind = "plain" | "income" | "expense" | "balance";

export interface AmountDisplayProps {
  /** The amount as the host wrote it, sign included. */
  text: string;
  kind?: AmountKind;
  /** Whether the amount is below zero (balances take the negative colour). */
  negative?: boolean;
}

export function AmountDisplay({ text, kind = "plain", negative = false }: AmountDisplayProps) {
  const tone = kind === "balance" ? (negative ? " amount-balance-negative" : " amount-balance-positive") : "";
  return <span class={`amount amount-${kind}${tone}`}>{text}</span>;
}
