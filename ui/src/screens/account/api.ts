// The account screen's views, added to the page's endpoint map (the host's
// side is src/host/routes_operations.cpp). Every text here is written by the
// host, ready to show; the page only lays it out.

import type { CategoryOptionGroup, CommandSuccess } from "../../api/endpoints";
import type { AccountTypeName } from "../../api/endpoints";
import type { ViewParams } from "../../api/views.gen";

/** An amount in balance style: its text and whether it is below zero. */
export interface Figure {
  text: string;
  negative: boolean;
}

export type AccountTab = "operations" | "budgets" | "analysis" | "details";
export type TypeFilter = "" | "expense" | "income";
export type CheckedFilter = "" | "checked" | "unchecked";

export interface AccountRef {
  id: string;
  name: string;
}

/** `accountScreen?id=`: what does not depend on the filters. */
export interface AccountScreenView {
  revision: number;
  /** False when no account has the id: the "Aucun compte" card. */
  found: boolean;
  /** Today and its month, as the host reads its clock (YYYY-MM-DD, YYYY-MM). */
  today: string;
  currentMonth: string;
  account: null | {
    id: string;
    name: string;
    accountType: AccountTypeName;
    /** The muted line: "•••• 1234 — CRÉDIT AGRICOLE", or the bank's name alone. */
    subtitle: string;
    /** False for a credit account (its screen comes with the credits). */
    acceptsOperations: boolean;
  };
  /** The header's figures; null for a credit account. */
  balances: null | {
    today: Figure;
    /** "Solde au lundi 14 décembre 2026". */
    caption: string;
    afterUpcoming: Figure;
  };
  /** In order: operations first, then budgets and analysis, or details. */
  tabs: { id: AccountTab; label: string }[];
  /** The Détails tab's lines, in order; null when the account has no such tab. */
  details: null | { label: string; value: string; balance?: Figure }[];
  /** The compose line's choices: the active categories that fit each type. */
  composeCategories: { expense: CategoryOptionGroup[]; income: CategoryOptionGroup[] };
  /** The filter panel's choices: every category, inactive ones marked. */
  filterCategories: CategoryOptionGroup[];
  /** The accounts a transfer from this account may go to, under their headings. */
  destinationGroups: { heading: string; accounts: AccountRef[] }[];
  /** The other accounts that accept operations, in document order (move dialog). */
  moveTargets: AccountRef[];
}

/** The inputs shared by the list and the calendar (empty text: no filter). */
export interface OperationFilters {
  id: string;
  /** The shown month, YYYY-MM. */
  month: string;
  q: string;
  category: string;
  type: TypeFilter;
  checked: CheckedFilter;
}

export interface OperationsListParams extends OperationFilters {
  /** The month the rows are limited to, or "" for every month. */
  monthFilter: string;
  /** How many of the latest rows to send (50, growing by 50). */
  n: number;
}

export interface BudgetLineView {
  /** False when the line's budget no longer exists. */
  exists: boolean;
  /** The mark's tooltip and accessible name: the phrase, or "Budget". */
  markName: string;
  /** The label cell's text: the phrase, or (no budget) the label in capitals or "—". */
  text: string;
  /** Consumed share, unclamped (0 when there is no budget); null when the budget is gone. */
  percent: number | null;
  /** "130 %". */
  percentText: string;
  /** Without budget: the category's name or "—". */
  categoryName: string;
  /** "Dépassement 12,00 €" when the budget is overrun, else null. */
  overrun: string | null;
}

export interface OperationRowView {
  id: string;
  date: string;
  /** "lun. 5 janv.". */
  dateLabel: string;
  /** The label as stored (the edit text). */
  label: string;
  /** The label as shown: capitals unless its case is kept, "—" when empty. */
  labelShown: string;
  /** "" without category. */
  categoryId: string;
  /** The key of this row's choices in `categoryChoices`. */
  choices: string;
  /** The name appended to the internal-transfer choice, when the destination exists. */
  destinationName: string | null;
  type: "expense" | "income";
  /** Whole cents. */
  amount: number;
  /** The amount's edit text, "1234,50". */
  amountEdit: string;
  /** "−12,00 €" for an expense, "12,00 €" for an income. */
  amountText: string;
  checked: boolean;
  /** The running balance after this row. */
  balance: Figure;
  /** Dated after today. */
  upcoming: boolean;
  /** The bubble's colour, "#12a3a8". */
  bubble: string;
  budget: BudgetLineView | null;
}

export type OperationItem =
  | { kind: "upcoming"; text: string }
  | { kind: "heading"; text: string }
  | { kind: "row"; row: OperationRowView };

/** `operationsList?id=&month=&monthFilter=&q=&category=&type=&checked=&n=`. */
export interface OperationsListView {
  revision: number;
  /** The answer's stamp, which the page sends back (api/client.ts). */
  stamp?: number;
  today: string;
  /** The shown month's navigator title ("Décembre", with the year when it is not
   *  the current year: "Décembre 2025") and whether it holds today. */
  monthTitle: string;
  isCurrentMonth: boolean;
  /** The months the navigator's previous and next buttons show (YYYY-MM). */
  previousMonth: string;
  nextMonth: string;
  /** Rows that pass the filters, and how many of them are sent. */
  total: number;
  shown: number;
  /** More rows pass than are sent: "Opérations plus anciennes". */
  older: boolean;
  filterActive: boolean;
  /** The opening line, when every row is shown and no filter is active. */
  opening: null | { balance: Figure; editText: string };
  /** No row passes and there is no opening line: "Aucune opération ce mois-ci". */
  empty: boolean;
  /** Headings and rows, oldest first. */
  items: OperationItem[];
  /** The category choices of the rows, by key ("expense", "income", …). */
  categoryChoices: Record<string, CategoryOptionGroup[]>;
}

export interface CalendarPill {
  id: string;
  /** "−12,00 €" or "12,00 €". */
  text: string;
  income: boolean;
  budget: boolean;
  /** The trimmed label (or "—"), a space and the text. */
  name: string;
  /** What the day's panel shows for it. */
  label: string;
  /** null: no category (a plain "—"). */
  categoryId: string | null;
  /** The category's name, "—" when unknown. */
  categoryName: string;
  /** "Recette" or "Dépense". */
  typeWord: string;
}

export interface CalendarDay {
  date: string;
  day: number;
  balance: Figure;
  today: boolean;
  future: boolean;
  /** "Solde prévisionnel" for a day after today, else "Solde". */
  tooltip: string;
  /** "Opérations du 05/01/2026". */
  panelTitle: string;
  pills: CalendarPill[];
}

/** `operationsCalendar?id=&month=&q=&category=&type=&checked=`. */
export interface OperationsCalendarView {
  revision: number;
  today: string;
  /** "Décembre 2026": the grid's name. */
  title: string;
  /** The navigator's title: the month's name, with the year when it is not the current year. */
  navigatorTitle: string;
  isCurrentMonth: boolean;
  /** The months the navigator's previous and next buttons show (YYYY-MM). */
  previousMonth: string;
  nextMonth: string;
  /** "Lun" … "Dim". */
  weekdays: string[];
  /** Whole weeks, Monday first; null for a day of a neighbouring month. */
  cells: (CalendarDay | null)[];
}

/** `labelSuggestions?q=`: earlier labels that begin with the typed one. */
export interface LabelSuggestionsView {
  revision: number;
  /** At most 4, most recent first, as written in their latest operation. */
  suggestions: string[];
  /** Each suggestion's folded form (the host's comparison form), in the same order. */
  folded: string[];
  /** The typed label's folded form: a suggestion with the same one is the typed label. */
  foldedQuery: string;
}

declare module "../../api/endpoints" {
  interface ViewMap {
    accountScreen: { params: ViewParams["accountScreen"]; model: AccountScreenView };
    operationsList: { params: ViewParams["operationsList"]; model: OperationsListView };
    operationsCalendar: { params: ViewParams["operationsCalendar"]; model: OperationsCalendarView };
    labelSuggestions: { params: ViewParams["labelSuggestions"]; model: LabelSuggestionsView };
    suggestCategory: {
      params: ViewParams["suggestCategory"];
      model: { categoryId: string | null; revision: number };
    };
    /** What the host reads in a typed amount: whole cents, or null when the text is not an amount. */
    amountValue: { params: ViewParams["amountValue"]; model: { cents: number | null; revision: number } };
  }
}

export type { CommandSuccess };
