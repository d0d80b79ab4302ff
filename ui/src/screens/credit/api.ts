// The loans' views, added to the page's endpoint map (the host's side is
// src/host/routes_credits.cpp). Every text and figure is written by the host.
import type { ProgressView } from "../../api/endpoints";
import type { ViewParams } from "../../api/views.gen";

export interface CreditFact {
  key: "amount" | "annualRate" | "startDate" | "endDate" | "monthly";
  label: string;
  value: string;
}

/** One line of the amortisation table; amounts and dates as shown. */
export interface ScheduleRowView {
  /** 0 for the starting line. */
  installment: number;
  date: string;
  interest: string;
  amortization: string;
  insurance: string;
  remaining: string;
  total: string;
  /** The line's date is before today. */
  past: boolean;
}

export interface CreditScreenView {
  revision: number;
  found: boolean;
  /** `subtitle`: "LA-778 — LCL", or the bank alone. */
  account: { id: string; name: string; subtitle: string } | null;
  /** False when the terms must be filled in: no facts and no table. */
  complete: boolean;
  facts: CreditFact[];
  progress: ProgressView | null;
  schedule: {
    rows: ScheduleRowView[];
    totals: { interest: string; amortization: string; insurance: string; total: string };
  } | null;
}

export interface CreditCalendarRowView {
  id: string;
  name: string;
  /** "n° LA-778", or "". */
  number: string;
  complete: boolean;
  /** Months from the January of the first year to the start month, and months covered. */
  bar: { offsetMonths: number; months: number } | null;
  popover: { title: string; lines: { label: string; value: string }[] } | null;
}

export interface CreditYearView {
  year: number;
  current: boolean;
  /** "Total des échéances remboursées 2024 : ", with its trailing space. */
  repaid: string;
  repaidAmount: string;
  /** "Capital restant dû au 31/12/2024 : ". */
  remaining: string;
  remainingAmount: string;
}

export interface CreditCalendarView {
  revision: number;
  hasCredits: boolean;
  /** At least one credit is complete: the grid shows. */
  hasGrid: boolean;
  rows: CreditCalendarRowView[];
  years: CreditYearView[];
  currentYear: number;
  /** The year centred when the grid shows; null without years. */
  scrollYear: number | null;
}

declare module "../../api/endpoints" {
  interface ViewMap {
    creditScreen: { params: ViewParams["creditScreen"]; model: CreditScreenView };
    creditCalendar: { params: ViewParams["creditCalendar"]; model: CreditCalendarView };
    /** The "Mensualité" line of the account dialog; null while it is hidden. */
    creditInstallment: {
      params: ViewParams["creditInstallment"];
      model: { text: string | null; revision: number };
    };
    /** The form a rate field takes when it loses the focus ("3,50"); null when the text is not a rate. */
    formatRateField: { params: ViewParams["formatRateField"]; model: { text: string | null; revision: number } };
  }
}
