import type { ComponentType } from "preact";
import { useState } from "preact/hooks";
import { EmptyState } from "../../components/EmptyState";
import { t } from "../../i18n";
import { followLink } from "../../router";
import { useView } from "../../useView";
import "./account.css";
import { AccountDetailsTab } from "./AccountDetailsTab";
import { AccountHeader } from "./AccountHeader";
import { AnalysisTab } from "./analysis/AnalysisTab";
import { BudgetsTab } from "./budgets/BudgetsTab";
import type { AccountScreenView, AccountTab, CheckedFilter, OperationFilters, TypeFilter } from "./api";
import { OperationsCalendar } from "./calendar/OperationsCalendar";
import { FilterPanel, type MonthMoves } from "./FilterPanel";
import { OperationsList } from "./list/OperationsList";
import { moveTabSelection, OperationsToolbar, type OperationsViewMode } from "./OperationsToolbar";
import { ExportButton, ImportStatementButton } from "../../components/statements/StatementActions";

const filterPanelId = "operations-filter-panel";

/** The Opérations tab's state; it outlives a change of the shown account. */
interface OperationsState {
  /** null until the user moves it: the host's current month. */
  month: string | null;
  limit: boolean;
  search: string;
  category: string;
  type: TypeFilter;
  checked: CheckedFilter;
  panelOpen: boolean;
  mode: OperationsViewMode;
}

const initialOperations: OperationsState = {
  month: null,
  limit: false,
  search: "",
  category: "",
  type: "",
  checked: "",
  panelOpen: false,
  mode: "list",
};

function UnknownAccount() {
  return (
    <div class="page">
      <EmptyState
        title={t("accounts.emptyTitle")}
        body={t("accounts.emptyBody")}
        action={
          <a class="btn btn-primary" href="/accounts" onClick={(event) => followLink(event, "/accounts")}>
            {t("nav.accounts")}
          </a>
        }
      />
    </div>
  );
}

function OperationsTab({
  view,
  state,
  change,
}: {
  view: AccountScreenView;
  state: OperationsState;
  change: (patch: Partial<OperationsState>) => void;
}) {
  const month = state.month ?? view.currentMonth;
  const filters: OperationFilters = {
    id: view.account?.id ?? "",
    month,
    q: state.search,
    category: state.category,
    type: state.type,
    checked: state.checked,
  };
  const moves: MonthMoves = {
    onToday: () => change({ month: view.currentMonth }),
    onMonth: (shown) => change({ month: shown }),
  };
  const listView = state.mode === "list";
  return (
    <>
      <OperationsToolbar
        search={state.search}
        onSearch={(search) => change({ search })}
        panelOpen={state.panelOpen}
        panelId={filterPanelId}
        onTogglePanel={() => change({ panelOpen: !state.panelOpen })}
        mode={state.mode}
        onMode={(mode) => change({ mode })}
        actions={
          <>
            <ImportStatementButton accountId={filters.id} />
            <ExportButton
              args={{
                accountId: filters.id,
                monthFilter: state.limit && listView ? month : "",
                q: state.search,
                category: state.category,
                type: state.type,
                checked: state.checked,
              }}
            />
          </>
        }
      />
      {state.panelOpen && (
        <FilterPanel
          id={filterPanelId}
          listView={listView}
          filters={filters}
          currentMonth={view.currentMonth}
          moves={moves}
          limit={state.limit}
          onLimit={(limit) => change({ limit })}
          categories={view.filterCategories}
          onCategory={(category) => change({ category })}
          onType={(type) => change({ type })}
          onChecked={(checked) => change({ checked })}
        />
      )}
      {listView ? (
        <OperationsList screen={view} filters={filters} monthFilter={state.limit ? month : ""} />
      ) : (
        <OperationsCalendar filters={filters} moves={moves} />
      )}
    </>
  );
}

export interface AccountScreenProps {
  accountId: string;
  /** The screen a loan's account shows instead; the shell supplies it. */
  loanScreen: ComponentType<{ accountId: string }>;
}

/** The screen of one account: header, tabs and the selected tab's content. */
export function AccountScreen({ accountId, loanScreen: LoanScreen }: AccountScreenProps) {
  const view = useView("accountScreen", { id: accountId });
  const [operations, setOperations] = useState(initialOperations);
  const [tab, setTab] = useState<AccountTab>("operations");
  // The analysed month outlives a change of tab, not a change of account.
  const [analysed, setAnalysed] = useState<{ accountId: string; month: string } | null>(null);
  // The month the Budgets tab adds the plan to; null: the current month. It is
  // kept while the screen stays open, across accounts and tabs.
  const [addMonth, setAddMonth] = useState<string | null>(null);
  const change = (patch: Partial<OperationsState>) => setOperations((state) => ({ ...state, ...patch }));

  if (!view) return null;
  const account = view.account;
  if (!view.found || !account) return <UnknownAccount />;
  // A loan has its own screen.
  if (!account.acceptsOperations) return <LoanScreen accountId={account.id} />;

  // A tab this account does not offer shows the operations.
  const shown = view.tabs.some((offered) => offered.id === tab) ? tab : "operations";
  const tabId = (id: AccountTab) => `account-tab-${id}`;
  return (
    <div class="page account-screen">
      <AccountHeader account={account} balances={view.balances} />
      <div
        class="account-tabs"
        role="tablist"
        onKeyDown={(event) =>
          moveTabSelection(
            event,
            view.tabs.map((offered) => offered.id),
            shown,
            setTab,
          )
        }
      >
        {view.tabs.map((offered) => (
          <button
            key={offered.id}
            id={tabId(offered.id)}
            type="button"
            role="tab"
            class={`account-tab${offered.id === shown ? " is-selected" : ""}`}
            aria-selected={offered.id === shown}
            tabIndex={offered.id === shown ? 0 : -1}
            aria-controls="account-tab-panel"
            onClick={() => setTab(offered.id)}
          >
            {offered.label}
          </button>
        ))}
      </div>
      <div id="account-tab-panel" class="account-tab-panel" role="tabpanel" aria-labelledby={tabId(shown)}>
        {shown === "operations" && <OperationsTab view={view} state={operations} change={change} />}
        {shown === "details" && view.details && <AccountDetailsTab lines={view.details} />}
        {shown === "budgets" && <BudgetsTab accountId={account.id} addMonth={addMonth} onAddMonth={setAddMonth} />}
        {shown === "analysis" && (
          <AnalysisTab
            accountId={account.id}
            month={analysed?.accountId === account.id ? analysed.month : view.currentMonth}
            onMonth={(month) => setAnalysed({ accountId: account.id, month })}
          />
        )}
      </div>
    </div>
  );
}
