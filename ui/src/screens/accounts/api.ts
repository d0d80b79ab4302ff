import type { AccountTypeName, ProgressView } from "../../api/endpoints";
import type { ViewParams } from "../../api/views.gen";

// The accounts screen's views and commands, added to the page's endpoint map
// (the host's side is src/host/routes_accounts.cpp). Every document command
// answers `changed: false` when it changed nothing.

export type { AccountTypeName };

export interface AmountFigure {
  /** "plain" for a credit's capital due, "balance" otherwise. */
  kind: "balance" | "plain";
  text: string;
  negative: boolean;
}

export interface AccountCardView {
  id: string;
  name: string;
  /** "n° •••• 1234", "n° LA-778": the masked IBAN and the contract number. */
  numbers: string[];
  /** The bank's name in upper case. */
  bank: string;
  figure: AmountFigure;
  upcoming: { text: string; negative: boolean } | null;
  /** The credit or savings-ceiling bar, when one applies. */
  progress: ProgressView | null;
}

export interface AccountSectionView {
  type: AccountTypeName;
  heading: string;
  count: number;
  creditCalendar: boolean;
  cards: AccountCardView[];
}

export interface AccountsView {
  revision: number;
  hasAccounts: boolean;
  noMatch: boolean;
  sections: AccountSectionView[];
}

export interface AccountFormTexts {
  id: string;
  name: string;
  accountType: AccountTypeName;
  bankId: string;
  iban: string;
  initialBalance: string;
  /** The credit fields; read for a credit account only. */
  credit: CreditFormTexts;
  /** The savings fields; read for a savings account only. */
  savings: SavingsFormTexts;
}

/** The savings fields of the account dialog, as typed: a product key or "" for none, the rate without its sign. */
export interface SavingsFormTexts {
  contractNumber: string;
  contractType: string;
  annualRate: string;
}

/** The credit fields of the account dialog, as typed. */
export interface CreditFormTexts {
  contractNumber: string;
  amount: string;
  annualRate: string;
  installments: string;
  startDate: string;
  insurance: string;
}

/** What saveAccount takes: the form's texts as typed; without an id, or with an empty one, it adds an account. */
export interface SaveAccountArgs extends Pick<AccountFormTexts, "name" | "bankId" | "initialBalance"> {
  id?: string;
  /** "checking" when missing. */
  accountType?: AccountTypeName;
  /** "" when missing. */
  iban?: string;
  /** The credit fields as typed, read for a credit account (missing: all empty). */
  credit?: Partial<CreditFormTexts>;
  /** The savings fields as typed, read for a savings account (missing: all empty). */
  savings?: Partial<SavingsFormTexts>;
}

export interface AccountDialogView {
  revision: number;
  mode: "add" | "edit";
  title: string;
  types: { value: AccountTypeName; label: string }[];
  banks: { id: string; name: string }[];
  /** The empty choice first, then the eight products; `ceiling` is the "Plafond" line's amount, null for none. */
  contractTypes: { value: string; label: string; ceiling: string | null }[];
  values: AccountFormTexts;
}

export interface OperationArgs {
  accountId: string;
  date: string;
  label: string;
  categoryId?: string | null;
  type: "expense" | "income";
  /** The amount in whole cents, above 0; or else amountText. */
  amount?: number;
  /** The amount as typed, read by the host; a text that is not an amount above 0 is refused as "invalidAmount". */
  amountText?: string;
  checked?: boolean;
}

declare module "../../api/endpoints" {
  interface ViewMap {
    accounts: { params: ViewParams["accounts"]; model: AccountsView };
    accountDialog: { params: ViewParams["accountDialog"]; model: AccountDialogView };
    formatAmountField: { params: ViewParams["formatAmountField"]; model: { text: string | null; revision: number } };
  }
}
