// The Budgets tab's views and commands, added to the page's endpoint map (the
// host's side is src/host/routes_budgets.cpp). Every text is written by the
// host; the page lays it out and sends what was typed.

import type { CategoryOptionGroup } from "../../../api/endpoints";
import type { AccountRef, Figure } from "../api";
import type { ViewParams } from "../../../api/views.gen";

export interface RecurringRowView {
  id: string;
  label: string;
  /** null without category (a plain "—"). */
  categoryId: string | null;
  /** The category's name ("—" without one), a transfer's destination after it. */
  categoryText: string;
  type: "expense" | "income";
  /** "Recette" or "Dépense". */
  typeWord: string;
  day: number;
  /** "−800,00 €" for an expense, "2 500,00 €" for an income. */
  amountText: string;
  active: boolean;
}

export interface BudgetRowView {
  id: string;
  /** "Budget Courses", or "Budget —" when the category is missing. */
  label: string;
  categoryId: string;
  /** The category's name, or "—". */
  categoryText: string;
  typeWord: string;
  /** The budgeted amount, "−400,00 €". */
  amountText: string;
  /** The real expenses of the category in the spending month. */
  spentText: string;
  /** Above 0: shown in the expense style, else plain. */
  spent: boolean;
  active: boolean;
}

/** A month and the months its navigator's buttons go to (YYYY-MM). */
export interface MonthMoves {
  month: string;
  previousMonth: string;
  nextMonth: string;
}

/** `budgetsTab?id=&month=&addMonth=`: a current account's plan; for an
 *  unknown account, or one that is not a current account, `found` is false
 *  and nothing else is sent. */
export type BudgetsTabView = { revision: number; found: false } | BudgetsTabPlan;

export interface BudgetsTabPlan {
  revision: number;
  found: true;
  currentMonth: string;
  /** In the recurring table's order (day, label, id). */
  recurring: RecurringRowView[];
  /** By category name. */
  budgets: BudgetRowView[];
  /** The spending column's month, with its header "Montant avr. 26". */
  spending: MonthMoves & { header: string };
  totals: { income: string; expense: string; balance: Figure };
  addToMonth: MonthMoves & {
    /** "Avril", with the year outside the current year. */
    title: string;
    isCurrentMonth: boolean;
    /** False when the account has no active recurring operation and no active budget. */
    canAdd: boolean;
    /** "Les opérations ont été ajoutées le 05/03/2026 à 14:07.", or null. */
    addedOn: string | null;
  };
}

/** The recurring dialog's fields, as typed. */
export interface RecurringFormTexts {
  label: string;
  type: "expense" | "income";
  /** "" for none. */
  categoryId: string;
  destinationAccountId: string;
  day: string;
  amount: string;
}

/** `recurringDialog?accountId=&id=` (empty id: add). */
export interface RecurringDialogView {
  revision: number;
  mode: "add" | "edit";
  title: string;
  values: RecurringFormTexts;
  /** The offered categories of each type (active ones, and the edited record's own). */
  categories: { expense: CategoryOptionGroup[]; income: CategoryOptionGroup[] };
  /** The category that makes a transfer and shows the destination selector. */
  transferCategoryId: string;
  destinationGroups: { heading: string; accounts: AccountRef[] }[];
}

export interface BudgetFormTexts {
  categoryId: string;
  amount: string;
}

/** `budgetDialog?accountId=&id=` (empty id: add). */
export interface BudgetDialogView {
  revision: number;
  mode: "add" | "edit";
  title: string;
  values: BudgetFormTexts;
  categories: CategoryOptionGroup[];
}

declare module "../../../api/endpoints" {
  interface ViewMap {
    budgetsTab: { params: ViewParams["budgetsTab"]; model: BudgetsTabView };
    recurringDialog: { params: ViewParams["recurringDialog"]; model: RecurringDialogView };
    budgetDialog: { params: ViewParams["budgetDialog"]; model: BudgetDialogView };
  }
}
