// Generated from the host's table of views (the view entries of src/host/routes*.cpp)
// by scripts/generate-contract: do not edit; a test fails when it differs.

/** The parameters of each view, as the page sends them in the view's address. */
export interface ViewParams {
  /** The account dialog: its mode, title, choices and initial field texts. */
  accountDialog: {
    /** The account; empty: add. */
    id: string;
  };
  /** The account screen's header, tabs, Détails lines and the choices that do not depend on the filters; an unknown id answers "found": false. */
  accountScreen: {
    /** The account. */
    id: string;
  };
  /** The accounts screen: the accounts by type, as cards with their figures at today's date. */
  accounts: {
    /** The search text. */
    q?: string;
  };
  /** What the host reads in an amount as it is typed: its cents, or null when the text is not an amount. */
  amountValue: {
    /** The typed amount. */
    text?: string;
  };
  /** The month's receipts and expenses of the account by category, with their rings. */
  analysis: {
    /** The account; empty: refused. */
    id: string;
    /** The analysed month; empty: the current month. */
    month?: string;
  };
  /** One category over the twelve months ending with the analysed month, and the operations of the listed month. */
  analysisDetail: {
    /** The account; empty: refused. */
    id: string;
    /** The analysed month; empty: the current month. */
    month?: string;
    /** The incomes' or the expenses' category; empty: refused. */
    direction: "income" | "expense";
    /** The category; empty: the group without category. */
    category: string;
    /** The month whose operations are listed; empty: `month`. */
    listed?: string;
  };
  /** The backups of the linked file, or of the document kept by the program, newest first. */
  backups: Record<string, never>;
  /** The budget's dialog: its title, initial field texts and offered choices. */
  budgetDialog: {
    /** The current account. */
    accountId: string;
    /** The budget; empty: add. */
    id: string;
  };
  /** The current account's recurring operations and budgets, the budgets' spending in a month, the plan totals and the add-to-month frame; another account answers "found": false. */
  budgetsTab: {
    /** The account. */
    id: string;
    /** The month of the budgets' spending; empty: the current month. */
    month?: string;
    /** The month the plan is added to; empty: the current month. */
    addMonth?: string;
  };
  /** The categories card: every header with its categories, and the headers the form offers. */
  categoriesCard: Record<string, never>;
  /** The credits' calendar: each credit's bar over the years, with the years' sums. */
  creditCalendar: Record<string, never>;
  /** The "Mensualité" line of the account dialog while the terms are typed: its text, or null while it is hidden. */
  creditInstallment: {
    /** The typed amount borrowed. */
    amount?: string;
    /** The typed annual rate. */
    annualRate?: string;
    /** The typed number of installments. */
    installments?: string;
    /** The typed monthly insurance. */
    insurance?: string;
  };
  /** The credit screen: the account, its facts, the credit bar and the schedule; an unknown id answers "found": false. */
  creditScreen: {
    /** The credit account. */
    id: string;
  };
  /** The expense dialog's disabled amount while detail lines are typed: the sum in whole euros of the amounts that parse and are above 0, or "". */
  expenseDetailSum: {
    /** The typed detail amounts, one per line. */
    amounts?: string;
  };
  /** The form an amount field takes when it loses the focus ("1 234,50"), or null when the text is not an amount. */
  formatAmountField: {
    /** The typed amount. */
    text?: string;
  };
  /** The form a rate field takes when it loses the focus ("3,50"), or null when the text is not a rate. */
  formatRateField: {
    /** The typed rate. */
    text?: string;
  };
  /** The form a whole-euro field takes when it loses the focus ("1 235"), or null when the text is not an amount. */
  formatWholeAmountField: {
    /** The typed amount. */
    text?: string;
  };
  /** What the undo and redo buttons show: whether each can act, and the change it would undo or make again. */
  history: Record<string, never>;
  /** The earlier labels that begin with the typed text, with their folded forms. */
  labelSuggestions: {
    /** The typed label. */
    q?: string;
  };
  /** The month's cells, whole weeks from Monday, with the day balances over every operation of the account and the pills that pass the filters. */
  operationsCalendar: {
    /** The account; empty: refused. */
    id: string;
    /** The shown month; empty: the current month. */
    month?: string;
    /** The search text. */
    q?: string;
    /** The category filter; empty: every category. */
    category: string;
    /** The type filter; empty: both types. */
    type?: "" | "expense" | "income";
    /** The checked filter; empty: every operation. */
    checked?: "" | "checked" | "unchecked";
  };
  /** The latest n rows of the account that pass the filters, oldest first, with their headings and running balances. */
  operationsList: {
    /** The account; empty: refused. */
    id: string;
    /** The shown month; empty: the current month. */
    month?: string;
    /** The month the rows are limited to (none: every month); empty: none. */
    monthFilter?: string;
    /** The search text. */
    q?: string;
    /** The category filter; empty: every category. */
    category: string;
    /** The type filter; empty: both types. */
    type?: "" | "expense" | "income";
    /** The checked filter; empty: every operation. */
    checked?: "" | "checked" | "unchecked";
    /** How many of the latest rows to send; empty: 50 (also below 1). */
    n?: number;
    /** The stamp of the list view the page holds (a whole number; 0: none): the answer leaves out the rows it holds unchanged. */
    since?: string;
  };
  /** The recurring operation's dialog: its title, initial field texts and offered choices. */
  recurringDialog: {
    /** The current account. */
    accountId: string;
    /** The recurring operation; empty: add. */
    id: string;
  };
  /** The settings card of the savings ceilings: each product's field text and the date of the values. */
  savingsCeilings: Record<string, never>;
  /** The file the document is linked to, its errors, the storage card's notices and the theme. */
  settings: Record<string, never>;
  /** The household situation: the net worth, the incomes and expenses, the wealth at today's date and the indicators. */
  situation: Record<string, never>;
  /** The category last used with the label that fits the type, or null. */
  suggestCategory: {
    /** The typed label. */
    label?: string;
    /** The operation's type; empty: `expense`. */
    type?: "expense" | "income";
  };
}

export type ViewParamsName = keyof ViewParams;
