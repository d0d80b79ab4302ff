// The Analyse tab's views, added to the page's endpoint map (the host's side
// is src/host/routes_analysis.cpp and src/features/analysis/). Every text,
// share and slice path is written by the host; the page only lays them out.

import type { ViewParams } from "../../../api/views.gen";

export type Direction = "income" | "expense";

/** An amount as the host wrote it, in the style it is shown in. */
export interface StyledAmount {
  text: string;
  kind: "plain" | "income" | "expense";
}

/** One category of a direction: its legend row and its slice of the ring. */
export interface AnalysisCategory {
  /** "" for the group without category. */
  categoryId: string;
  /** The display name: the category's name, its id when unknown, or "Sans catégorie". */
  name: string;
  /** The icon's id; null for the group without category, shown without icon. */
  icon: string | null;
  colour: string;
  /** "12,50 %". */
  share: string;
  amount: StyledAmount;
  /** SVG path data in a 200 by 200 box. */
  path: string;
  /** "evenodd" for a full ring, whose centre stays empty. */
  fillRule: "evenodd" | "nonzero";
}

/** The block of one direction: receipts ("Entrées") or expenses ("Sorties"). */
export interface DirectionBlock {
  direction: Direction;
  heading: string;
  /** True when the month has no category total in this direction. */
  empty: boolean;
  /** "Aucune entrée ce mois." when empty, else null. */
  emptyText: string | null;
  /** The direction's total (a plain 0 when empty). */
  total: StyledAmount;
  /** The ring's accessible name: every display name joined by ", ". */
  chartLabel: string;
  /** Largest first, then by name, then by id. */
  categories: AnalysisCategory[];
}

/** `analysis?id=&month=`: the two blocks of the analysed month. */
export interface AnalysisView {
  revision: number;
  month: string;
  currentMonth: string;
  isCurrentMonth: boolean;
  /** The navigator's title: "Mars", or "Mars 2025" outside the current year. */
  title: string;
  previousMonth: string;
  nextMonth: string;
  /** Receipts, then expenses. */
  directions: DirectionBlock[];
}

export interface MonthBar {
  month: string;
  /** Under the bar: "Mars", or "Mars 2025" outside the current year. */
  label: string;
  /** "Mars 2026, Courses". */
  name: string;
  /** In percent of the column's drawing height. */
  height: number;
  /** A value of 0: a flat bar. */
  flat: boolean;
  /** The listed month's bar. */
  pressed: boolean;
}

export interface CategoryOperationRow {
  id: string;
  /** "mer. 5 mars". */
  date: string;
  label: string;
  amount: StyledAmount;
}

export interface AnalysisDetailParams {
  id: string;
  month: string;
  direction: Direction;
  /** "" for the group without category. */
  category: string;
  listed: string;
}

/** `analysisDetail?id=&month=&direction=&category=&listed=`: one category over twelve months. */
export interface CategoryDetailView {
  revision: number;
  direction: Direction;
  categoryId: string;
  /** "Salaires, Entrées". */
  heading: string;
  listedMonth: string;
  /** "Janvier 2026". */
  listedTitle: string;
  /** The twelve months that end with the analysed month, oldest first. */
  bars: MonthBar[];
  /** "Aucune opération ce mois." when the listed month has none, else null. */
  emptyText: string | null;
  rows: CategoryOperationRow[];
}

declare module "../../../api/endpoints" {
  interface ViewMap {
    analysis: { params: ViewParams["analysis"]; model: AnalysisView };
    analysisDetail: { params: ViewParams["analysisDetail"]; model: CategoryDetailView };
  }
}
