import type { ComponentChildren } from "preact";
import { FilterIcon, MagnifierIcon } from "../../components/icons";
import { t } from "../../i18n";

export type OperationsViewMode = "list" | "calendar";

export interface OperationsToolbarProps {
  search: string;
  onSearch: (text: string) => void;
  panelOpen: boolean;
  /** The id of the filter panel that the "Filtrer" button opens. */
  panelId: string;
  onTogglePanel: () => void;
  mode: OperationsViewMode;
  onMode: (mode: OperationsViewMode) => void;
  /** Buttons at the end of the row (import and export). */
  actions?: ComponentChildren;
}

/**
 * Arrow keys, Home and End move the selection along a row of tabs and give the
 * newly selected tab the focus; only the selected tab is in the Tab order.
 */
export function moveTabSelection<T>(event: KeyboardEvent, ids: readonly T[], current: T, select: (id: T) => void): void {
  const index = ids.indexOf(current);
  const target =
    event.key === "ArrowRight"
      ? (index + 1) % ids.length
      : event.key === "ArrowLeft"
        ? (index - 1 + ids.length) % ids.length
        : event.key === "Home"
          ? 0
          : event.key === "End"
            ? ids.length - 1
            : -1;
  const id = ids[target];
  if (target < 0 || id === undefined) return;
  event.preventDefault();
  select(id);
  const tabs = (event.currentTarget as HTMLElement).querySelectorAll<HTMLElement>('[role="tab"]');
  tabs[target]?.focus();
}

const modes: { id: OperationsViewMode; key: string }[] = [
  { id: "list", key: "operations.viewList" },
  { id: "calendar", key: "operations.viewCalendar" },
];

/** Search, the filter panel's button and the list/calendar switch, in one row. */
export function OperationsToolbar({
  search,
  onSearch,
  panelOpen,
  panelId,
  onTogglePanel,
  mode,
  onMode,
  actions,
}: OperationsToolbarProps) {
  return (
    <div class="operations-toolbar">
      <label class="operations-search">
        <MagnifierIcon />
        <input
          class="input"
          type="search"
          placeholder={t("operations.search")}
          aria-label={t("operations.search")}
          value={search}
          onInput={(event) => onSearch(event.currentTarget.value)}
        />
      </label>
      <button
        type="button"
        class={`btn btn-secondary filter-toggle${panelOpen ? " is-open" : ""}`}
        aria-expanded={panelOpen}
        aria-controls={panelId}
        onClick={onTogglePanel}
      >
        {t("operations.filter")}
        <FilterIcon />
      </button>
      <div
        class="view-switch"
        role="tablist"
        aria-label={t("operations.view")}
        onKeyDown={(event) =>
          moveTabSelection(
            event,
            modes.map((choice) => choice.id),
            mode,
            onMode,
          )
        }
      >
        {modes.map(({ id, key }) => (
          <button
            key={id}
            type="button"
            role="tab"
            class={`view-switch-tab${mode === id ? " is-selected" : ""}`}
            aria-selected={mode === id}
            tabIndex={mode === id ? 0 : -1}
            onClick={() => onMode(id)}
          >
            {t(key)}
          </button>
        ))}
      </div>
      {actions && <div class="operations-toolbar-actions">{actions}</div>}
    </div>
  );
}
