// The import of a bank statement and the export of a list, added to the
// page's command map (the host's side is src/host/routes_statements.cpp).
// Every text is written by the host; the page lays it out.

import type { CommandSuccess } from "../../api/endpoints";

export type LineStatus = "new" | "present" | "matched";
export type DateOrder = "dayFirst" | "monthFirst";

/** Which column (0-based) holds what; -1 for none. */
export interface CsvMapping {
  date: number;
  label: number;
  amount: number;
  debit: number;
  credit: number;
}

export interface ImportLineView {
  number: number;
  date: string;
  /** "05/01/2025". */
  dateText: string;
  label: string;
  memo: string;
  amount: number;
  /** "−42,50 €", "+1 500,00 €". */
  amountText: string;
  income: boolean;
  categoryId: string | null;
  categoryName: string;
  status: LineStatus;
  /** "Nouvelle", "Déjà présente", "Rapprochée". */
  statusText: string;
  /** Checked at first: every line but those already present. */
  selected: boolean;
  /** The operation a present or matched line stands for. */
  operationLabel?: string;
  operationDateText?: string;
}

/** What the import dialog shows of the chosen file; nothing is written yet. */
export interface ImportPreviewView {
  fileName: string;
  format: "OFX" | "QIF" | "CSV" | "CAMT.053";
  /** One per account of the file. */
  statements: { index: number; account: string }[];
  statementIndex: number;
  fileAccount: string;
  accountId: string;
  accounts: { id: string; name: string }[];
  /** "Du 3 janv. 2025 au 31 janv. 2025"; null without lines. */
  periodText: string | null;
  /** "12 nouvelles · 3 déjà présentes · 2 rapprochées". */
  countsText: string;
  closingBalanceText: string | null;
  accountBalanceText: string | null;
  dateOrderAmbiguous: boolean;
  dateOrder: DateOrder;
  needsMapping: boolean;
  /** The cells of the table's first row, when its columns are to be mapped. */
  columns: string[];
  mapping: CsvMapping | null;
  lines: ImportLineView[];
  ignored: { number: number; text: string }[];
  selectedCount: number;
}

export interface StatementAnswer extends CommandSuccess {
  outcome: "done" | "cancelled";
  token?: string;
  preview?: ImportPreviewView;
}

export interface PreviewArgs {
  token: string;
  accountId: string;
  statementIndex: number;
  dateOrder: DateOrder;
  mapping: CsvMapping | null;
}

export interface ExportArgs {
  accountId: string;
  format: "csv" | "qif" | "ofx";
  monthFilter: string;
  q: string;
  category: string;
  type: string;
  checked: string;
}

declare module "../../api/endpoints" {
  interface CommandMap {
    chooseStatement: { args: { accountId: string }; answer: StatementAnswer };
    previewStatement: { args: PreviewArgs; answer: StatementAnswer };
    importStatement: {
      args: PreviewArgs & {
        markChecked: boolean;
        lines: { number: number; selected: boolean; categoryId: string | null }[];
      };
      answer: CommandSuccess & { changed?: false };
    };
    closeStatement: { args: { token: string }; answer: CommandSuccess };
    exportOperations: {
      args: ExportArgs;
      answer: CommandSuccess & { outcome: "done" | "cancelled"; message?: string };
    };
  }
}
