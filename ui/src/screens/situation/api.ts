// The situation screen's views and commands, as the host builds and reads them.

import type { ViewParams } from "../../api/views.gen";

export type IncomeRole = "salary" | "rent" | "other";
export type WealthClassKey = "omitted" | "cash" | "lifeInsurance" | "investment" | "outsideNet";

export interface IncomeRowView {
  id: string;
  label: string;
  role: IncomeRole;
  roleText: string;
  monthly: string;
  monthsInYear: number;
  yearly: string;
  /** "Oui", "Non", or "—" for a line that is not a rent. */
  cushion: string;
  rentCushion: boolean;
  /** The monthly amount as the dialog's whole-euro field starts ("2 500"). */
  amountField: string;
}

export interface ExpenseDetailView {
  id: string;
  label: string;
  monthly: string;
  amountField: string;
}

export interface ExpenseRowView {
  id: string;
  label: string;
  monthly: string;
  monthsInYear: number;
  yearly: string;
  inDebtRatio: boolean;
  inDebtRatioText: string;
  amountField: string;
  details: ExpenseDetailView[];
}

export interface LinesView<Row> {
  rows: Row[];
  monthlyTotal: string;
  yearlyTotal: string;
}

export interface WealthRowView {
  accountId: string;
  name: string;
  wealthClass: WealthClassKey;
  holder: string;
  balance: string;
  classLabel: string;
  holderLabel: string;
}

export interface PropertyRowView {
  id: string;
  name: string;
  estimate: string;
  estimateField: string;
  holder: string;
  credit: { id: string; name: string } | null;
  rentLineId: string | null;
  /** The stored rent link names no current rent income. */
  rentLineStale: boolean;
  primaryResidence: boolean;
  editLabel: string;
  deleteLabel: string;
}

export interface PointView {
  x: number;
  y: number;
}

export interface AllocationSliceView {
  key: "realEstate" | "lifeInsurance" | "cash" | "investment";
  colour: string;
  text: string;
  amount: string;
  percent: string;
  title: string;
  path: string;
  fullRing: boolean;
  labelOnRing: boolean;
  label: PointView;
  leader: { from: PointView; to: PointView } | null;
}

export interface AllocationView {
  slices: AllocationSliceView[];
  separated: boolean;
  description: string;
  grossLabel: string;
  gross: string;
}

export interface CreditRowView {
  id: string;
  name: string;
  complete: boolean;
  monthly?: string;
  remainingCapital?: string;
  principal?: string;
  rate?: string;
  startDate?: string;
  installments?: number;
  endDate?: string;
  remainingMonths?: number;
  remainingShare?: string;
}

export interface IndicatorLineView {
  text: string;
  amount: string;
  emphasised: boolean;
}

export interface SituationView {
  revision: number;
  net: string;
  incomes: LinesView<IncomeRowView>;
  expenses: LinesView<ExpenseRowView>;
  wealth: {
    hasContent: boolean;
    classes: { key: WealthClassKey; text: string }[];
    included: WealthRowView[];
    outsideNet: WealthRowView[];
    outsideNetTotal: string;
    omitted: WealthRowView[];
    properties: PropertyRowView[];
    allocation: AllocationView;
    holders: { holder: string; amount: string }[];
    credits: CreditRowView[];
    creditsIncomplete: boolean;
    liabilityMonthly: string;
    liabilityCapital: string;
    holderSuggestions: string[];
    creditOptions: { id: string; name: string }[];
    rentOptions: { id: string; label: string }[];
  };
  indicators: {
    debtRatio: {
      /** "40,0 %", or null when the ratio cannot be computed. */
      ratio: string | null;
      numeratorLines: IndicatorLineView[];
      denominatorLines: IndicatorLineView[];
      creditsIncomplete: boolean;
    };
    cushion: {
      total: string;
      lines: (IndicatorLineView & { note: string | null })[];
    };
  };
}

export interface IncomeFormTexts {
  label: string;
  amount: string;
  months: string;
  role: IncomeRole;
  rentCushion: boolean;
}

export interface ExpenseFormTexts {
  label: string;
  amount: string;
  months: string;
  inDebtRatio: boolean;
  details: { id: string; label: string; amount: string }[];
}

export interface PropertyFormTexts {
  name: string;
  estimate: string;
  holder: string;
  creditAccountId: string;
  rentLineId: string;
  primaryResidence: boolean;
}

declare module "../../api/endpoints" {
  interface ViewMap {
    situation: { params: ViewParams["situation"]; model: SituationView };
    /** A whole-euro field once it loses the focus ("1 235"); null when the text is not an amount. */
    formatWholeAmountField: { params: ViewParams["formatWholeAmountField"]; model: { text: string | null; revision: number } };
    /** The expense dialog's disabled amount: the sum of the detail amounts, one per line of `amounts`. */
    expenseDetailSum: { params: ViewParams["expenseDetailSum"]; model: { text: string; revision: number } };
  }
}
