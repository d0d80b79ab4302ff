import type { AccountScreenView, OperationFilters } from "../api";

export interface OperationsListProps {
  /** The account screen's view; its account accepts operations. */
  screen: AccountScreenView;
  /** The account, the shown month, the search and the three filters. */
  filters: OperationFilters;
  /** The month the rows are limited to, or "" for every month. */
  monthFilter: string;
}

/** The list view of the Opérations tab: rows, compose line and selection. */
export function OperationsList(_props: OperationsListProps) {
  return <div class="operations-list" />;
}
