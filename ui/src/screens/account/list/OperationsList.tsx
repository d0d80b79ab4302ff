import { memo } from "preact/compat";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { api, currentRevision } from "../../../api/client";
import { AmountDisplay } from "../../../components/AmountDisplay";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import type { CategoryOptionGroup } from "../../../components/categories";
import { TargetIcon } from "../../../components/icons";
import { t } from "../../../i18n";
import { useView } from "../../../useView";
import type { AccountScreenView, OperationFilters, OperationItem, OperationRowView, OperationsListView } from "../api";
import { CellEditor } from "./CellEditor";
import { ComposeLine } from "./ComposeLine";
import { MoveDialog } from "./MoveDialog";
import { OperationRow, type OperationEdit } from "./OperationRow";
import { SelectionBar } from "./SelectionBar";
import { focusCell, useGridNavigation } from "./useGridNavigation";
import { covers, drawnRanges, estimatedHeights, itemStarts, type ItemKind, type KindHeights, type Ranges } from "./rowWindow";
import "./list.css";

export interface OperationsListProps {
  /** The account screen's view; its account accepts operations. */
  screen: AccountScreenView;
  /** The account, the shown month, the search and the three filters. */
  filters: OperationFilters;
  /** The month the rows are limited to, or "" for every month. */
  monthFilter: string;
}

const pageSize = 50;
/** Under this distance from the bottom, the list follows its newest rows. */
const stickDistance = 48;
/** Within this distance from the top, older rows are asked for. */
const olderDistance = 80;
const wideQuery = "(min-width: 768px)";

function matchesWide(): boolean {
  try {
    return window.matchMedia(wideQuery).matches;
  } catch {
    // A window whose width cannot be asked counts as wide.
    return true;
  }
}

/** Whether the window is wide enough for selecting rows, followed as it changes. */
function useWideWindow(): boolean {
  const [wide, setWide] = useState(matchesWide);
  useEffect(() => {
    let query: MediaQueryList;
    try {
      query = window.matchMedia(wideQuery);
    } catch {
      return undefined;
    }
    const listener = () => setWide(query.matches);
    query.addEventListener("change", listener);
    return () => query.removeEventListener("change", listener);
  }, []);
  return wide;
}

interface Selection {
  ids: ReadonlySet<string>;
  anchor: string | null;
}

const noChoices: CategoryOptionGroup[] = [];
const noItems: OperationItem[] = [];
const noSelection: Selection = { ids: new Set(), anchor: null };

/** The rows from `from` to `to`, both included, in the rows' order. */
function rangeOf(rows: readonly OperationRowView[], from: string, to: string): string[] {
  const a = rows.findIndex((row) => row.id === from);
  const b = rows.findIndex((row) => row.id === to);
  if (a < 0 || b < 0) return [];
  const [low, high] = a <= b ? [a, b] : [b, a];
  return rows.slice(low, high + 1).map((row) => row.id);
}

/** A range from the anchor to the target; without a usable anchor, the target alone becomes the anchor. */
function selectRange(selection: Selection, rows: readonly OperationRowView[], target: string, add: boolean): Selection {
  const range = selection.anchor === null ? [] : rangeOf(rows, selection.anchor, target);
  if (range.length === 0) return { ids: new Set([target]), anchor: target };
  const ids = add ? new Set(selection.ids) : new Set<string>();
  for (const id of range) ids.add(id);
  return { ids, anchor: selection.anchor };
}

function toggle(selection: Selection, target: string): Selection {
  const ids = new Set(selection.ids);
  if (ids.has(target)) ids.delete(target);
  else ids.add(target);
  return { ids, anchor: target };
}

/** Inputs in which clicks and keys belong to the text, not to the selection. */
function isTextLike(element: EventTarget | null): boolean {
  if (!(element instanceof HTMLElement)) return false;
  if (element instanceof HTMLTextAreaElement) return true;
  if (!(element instanceof HTMLInputElement)) return false;
  const kind = element.getAttribute("type");
  return kind === null || kind === "" || kind === "text" || kind === "search" || kind === "number";
}

function rowIdOf(element: EventTarget | null): string | null {
  if (!(element instanceof Element)) return null;
  return element.closest<HTMLElement>("[data-operation-id]")?.dataset["operationId"] ?? null;
}

function OpeningLine({ opening, accountId }: { opening: NonNullable<OperationsListView["opening"]>; accountId: string }) {
  return (
    <div class="operation-row opening-line">
      <div class="operation-cell operation-date" />
      <div class="operation-cell operation-mark">
        <span class="operation-bubble opening-bubble">
          <TargetIcon />
        </span>
      </div>
      <div class="operation-cell operation-label opening-label">{t("accounts.initialBalance")}</div>
      <div class="operation-cell operation-category" />
      <div class="operation-cell operation-amount-value" />
      <div class="operation-cell operation-pointing" />
      <div class="operation-cell operation-balance" data-grid-cell="">
        {/* The host keeps the balance for a text that is not an amount or that reads as the same one. */}
        <CellEditor
          kind="amount"
          value={opening.editText}
          label={t("accounts.initialBalance")}
          onCommit={(text) => void api.run("setInitialBalance", { id: accountId, text })}
        >
          <AmountDisplay text={opening.balance.text} kind="balance" negative={opening.balance.negative} />
        </CellEditor>
      </div>
      {/* Keeps the last column aligned with the rows' delete buttons. */}
      <div class="operation-cell operation-delete" aria-hidden="true">
        <span class="icon-button operation-delete-button opening-placeholder" />
      </div>
    </div>
  );
}

interface OperationItemsProps {
  items: readonly OperationItem[];
  /** Where each item starts, and the ranges of items drawn; the others are blank space. */
  starts: Float64Array;
  ranges: Ranges;
  /** The rows' category choices by key, each keeping its identity while its content is the same. */
  choices: Readonly<Record<string, CategoryOptionGroup[]>>;
  selected: ReadonlySet<string>;
  onEdit: (id: string, edit: OperationEdit) => void;
  onDelete: (id: string) => void;
}

/** The key of a heading: the row it heads, which keeps its place among the others. */
function headingKey(items: readonly OperationItem[], index: number, kind: string): string {
  for (let next = index + 1; next < items.length; next++) {
    const item = items[next];
    if (item?.kind === "row") return `${kind}:${item.row.id}`;
  }
  return `${kind}:end`;
}

function Gap({ height, place }: { height: number; place: string }) {
  return <div class="operations-gap" data-gap={place} aria-hidden="true" style={{ height: `${height}px` }} />;
}

/**
 * The headings and rows near the visible part of the list, with blank space
 * for the others. Drawn again only when the list's view, the drawn ranges or
 * the selection change (not when the screen's header is read again), and
 * then each row only when what it shows changed.
 */
const OperationItems = memo(function OperationItems({ items, starts, ranges, choices, selected, onEdit, onDelete }: OperationItemsProps) {
  const drawn = [];
  let end = 0;
  for (const [from, to] of ranges) {
    if (from > end) drawn.push(<Gap key={`gap:${from}`} place="between" height={starts[from]! - starts[end]!} />);
    for (let index = from; index < to; index++) {
      const item = items[index]!;
      switch (item.kind) {
        case "upcoming":
          drawn.push(
            <h2 key={headingKey(items, index, "upcoming")} class="operations-upcoming">
              {item.text}
            </h2>,
          );
          break;
        case "heading":
          drawn.push(
            <h2 key={headingKey(items, index, "heading")} class="operations-heading">
              {item.text}
            </h2>,
          );
          break;
        case "row":
          drawn.push(
            <OperationRow
              key={item.row.id}
              row={item.row}
              choices={choices[item.row.choices] ?? noChoices}
              selected={selected.has(item.row.id)}
              onEdit={onEdit}
              onDelete={onDelete}
            />,
          );
          break;
      }
    }
    end = to;
  }
  if (end < items.length) drawn.push(<Gap key="gap:end" place="end" height={starts[items.length]! - starts[end]!} />);
  return <>{drawn}</>;
});

/** The kind of a drawn item element, as rowWindow counts them. */
function drawnKind(element: Element): ItemKind | null {
  if (element.classList.contains("operation-row-budget")) return "budget";
  if (element.classList.contains("operation-row")) return "row";
  if (element.classList.contains("operations-heading")) return "heading";
  if (element.classList.contains("operations-upcoming")) return "upcoming";
  return null;
}

/**
 * The heights of the kinds of items not measured yet (in `measured`), from
 * the drawn ones: each from its top to the next item's, margins included.
 * Null when no kind is new. A kind is measured once for a width of the list,
 * so that items of slightly different heights never make it change back and
 * forth.
 */
function measuredHeights(container: HTMLElement, known: KindHeights, measured: Set<ItemKind>): KindHeights | null {
  let heights: Record<ItemKind, number> | null = null;
  for (let element = container.firstElementChild; element; element = element.nextElementSibling) {
    const kind = drawnKind(element);
    const next = element.nextElementSibling;
    if (!kind || measured.has(kind)) continue;
    if (!(element instanceof HTMLElement) || !(next instanceof HTMLElement) || drawnKind(next) === null) continue;
    const height = next.offsetTop - element.offsetTop;
    if (height <= 0) continue;
    measured.add(kind);
    if (Math.abs(height - known[kind]) > 0.25) {
      heights ??= { ...known };
      heights[kind] = height;
    }
  }
  return heights;
}

/** What the list last measured of its layout, for its next opening to draw the right rows at once. */
const lastLayout: { heights: KindHeights; height: number; itemsTop: number } = {
  heights: estimatedHeights,
  height: 0,
  itemsTop: 0,
};

/** Past this distance from the visible part, rows are not drawn. */
const drawMargin = 480;

// The list's latest views by their inputs: a list shown again (back from
// another tab) draws the one of the same inputs and revision at once, while
// its own read is on its way.
const recentViews = new Map<string, OperationsListView>();
const recentLimit = 4;

/**
 * The view read, else the recent one of the same inputs at the current
 * revision. A view is kept under the inputs of the render in which it came
 * (a read keeps its former view while the inputs change).
 */
function useRecentView(key: string, read: OperationsListView | null): OperationsListView | null {
  const seen = useRef<OperationsListView | null>(null);
  if (read && read !== seen.current) {
    seen.current = read;
    recentViews.delete(key);
    recentViews.set(key, read);
    while (recentViews.size > recentLimit) recentViews.delete(recentViews.keys().next().value!);
  }
  if (read) return read;
  const recent = recentViews.get(key);
  return recent && recent.revision === currentRevision() ? recent : null;
}

/** The list view of the Opérations tab: rows, compose line and selection. */
export function OperationsList({ screen, filters, monthFilter }: OperationsListProps) {
  const accountId = filters.id;
  const filterKey = JSON.stringify([filters.id, filters.month, monthFilter, filters.q, filters.category, filters.type, filters.checked]);

  // N, the number of rows asked for, belongs to one stretch of the filter
  // key: every change of the key (a search typed then cleared included)
  // starts a new stretch, in which N is 50 again.
  const keySeen = useRef(filterKey);
  const stretch = useRef(0);
  const sticky = useRef(true);
  // The position and height saved while older rows are being added.
  const saved = useRef<{ top: number; height: number; shown: number; items: number } | null>(null);
  if (keySeen.current !== filterKey) {
    keySeen.current = filterKey;
    stretch.current += 1;
    sticky.current = true;
    saved.current = null;
  }
  const [paging, setPaging] = useState({ stretch: stretch.current, n: pageSize });
  const n = paging.stretch === stretch.current ? paging.n : pageSize;
  const grow = useCallback((total: number) => {
    const mine = stretch.current;
    setPaging((current) => {
      const base = current.stretch === mine ? current.n : pageSize;
      return { stretch: mine, n: Math.min(base + pageSize, Math.max(total, base)) };
    });
  }, []);

  const params = {
    id: filters.id,
    month: filters.month,
    monthFilter,
    q: filters.q,
    category: filters.category,
    type: filters.type,
    checked: filters.checked,
    n,
  };
  const read = useView("operationsList", params);
  const view = useRecentView(JSON.stringify(params), read);

  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  // The scroll position the list set itself: its scroll event is not the user's.
  const ownScroll = useRef<number | null>(null);
  const scrollArea = (area: HTMLElement, top: number) => {
    const before = area.scrollTop;
    area.scrollTop = top;
    // Only a position that moved sends a scroll event.
    if (area.scrollTop !== before) ownScroll.current = area.scrollTop;
  };

  useGridNavigation(rootRef);

  const wide = useWideWindow();
  const [selection, setSelection] = useState<Selection>(noSelection);
  const [pendingDelete, setPendingDelete] = useState<string[] | null>(null);
  const [moving, setMoving] = useState(false);

  const rows = useMemo(
    () =>
      (view?.items ?? []).flatMap((item) => (item.kind === "row" ? [item.row] : [])) as OperationRowView[],
    [view],
  );
  // The rows' category choices keep their identity while their content is the
  // same, so that unchanged rows are not drawn again.
  const choicesSeen = useRef(new Map<string, { text: string; groups: CategoryOptionGroup[] }>());
  const choices = useMemo(() => {
    const stable: Record<string, CategoryOptionGroup[]> = {};
    for (const [key, groups] of Object.entries(view?.categoryChoices ?? {})) {
      const text = JSON.stringify(groups);
      const seen = choicesSeen.current.get(key);
      if (seen && seen.text === text) stable[key] = seen.groups;
      else {
        choicesSeen.current.set(key, { text, groups });
        stable[key] = groups;
      }
    }
    return stable;
  }, [view]);
  const rowsRef = useRef(rows);
  rowsRef.current = rows;

  // ---- The rows drawn: those near the visible part, and the one with the focus ----

  const items = view?.items ?? noItems;
  const itemsRef = useRef<HTMLDivElement>(null);
  const [heights, setHeights] = useState<KindHeights>(() => lastLayout.heights);
  const starts = useMemo(() => itemStarts(items, heights), [items, heights]);
  const indexOfRow = useMemo(() => {
    const indexes = new Map<string, number>();
    items.forEach((item, index) => {
      if (item.kind === "row") indexes.set(item.row.id, index);
    });
    return indexes;
  }, [items]);
  // The scroll position and the visible height as last seen, and where the items start in the area.
  const seen = useRef({ top: 0, height: lastLayout.height, itemsTop: lastLayout.itemsTop });
  // Changed to draw again when the rows drawn no longer cover what is seen.
  const [, setSeenVersion] = useState(0);
  // The row holding the focus: read when the rows drawn are chosen (a focus
  // moved among drawn rows, away from their edges, draws nothing again).
  const focusId = useRef<string | null>(null);
  const itemsHeight = starts[items.length]!;
  const visible = seen.current.height > 0 ? seen.current.height : 1000;
  let top = seen.current.top - seen.current.itemsTop;
  const pendingOlder = saved.current;
  if (pendingOlder && view && view.shown > pendingOlder.shown) {
    // Older rows were just added above: the rows seen keep their place once the position moves down.
    top += itemsHeight - pendingOlder.items;
  } else if (sticky.current) {
    top = itemsHeight - visible;
  }
  const computed = drawnRanges(starts, top, top + visible, drawMargin, focusId.current === null ? -1 : (indexOfRow.get(focusId.current) ?? -1));
  const lastRanges = useRef<Ranges>([]);
  const same =
    computed.length === lastRanges.current.length &&
    computed.every(([from, to], index) => lastRanges.current[index]![0] === from && lastRanges.current[index]![1] === to);
  if (!same) lastRanges.current = computed;
  const ranges = lastRanges.current;
  const startsRef = useRef(starts);
  startsRef.current = starts;

  /** Notes what the area shows, and draws again when the rows drawn do not cover it with half the margin. */
  const follow = (area: HTMLElement) => {
    const itemsTop = itemsRef.current?.offsetTop ?? 0;
    const now = { top: area.scrollTop, height: area.clientHeight, itemsTop };
    const before = seen.current;
    seen.current = now;
    lastLayout.height = now.height;
    lastLayout.itemsTop = itemsTop;
    const from = now.top - itemsTop - drawMargin / 2;
    const to = now.top - itemsTop + now.height + drawMargin / 2;
    if (now.height !== before.height || !covers(startsRef.current, lastRanges.current, from, to)) {
      setSeenVersion((version) => version + 1);
    }
  };

  // A row that moves in the list (a pointed row goes before the unpointed
  // ones of its day) is taken out of the page and put back: the control that
  // had the focus in it gets it back.
  const focusedControl = useRef<HTMLElement | null>(null);
  const active = typeof document === "undefined" ? null : document.activeElement;
  focusedControl.current = active instanceof HTMLElement && itemsRef.current?.contains(active) ? active : null;
  useLayoutEffect(() => {
    const control = focusedControl.current;
    if (!control || !control.isConnected || document.activeElement === control) return;
    if (document.activeElement !== null && document.activeElement !== document.body) return;
    control.focus({ preventScroll: true });
  });

  // After each drawing: the heights of the kinds of items as drawn, once for each width.
  const measuredKinds = useRef({ width: -1, kinds: new Set<ItemKind>() });
  useLayoutEffect(() => {
    const container = itemsRef.current;
    if (!container) return;
    const width = container.clientWidth;
    if (measuredKinds.current.width !== width) measuredKinds.current = { width, kinds: new Set() };
    const measured = measuredHeights(container, heights, measuredKinds.current.kinds);
    if (measured) {
      lastLayout.heights = measured;
      setHeights(measured);
    }
  });

  // The selection keeps only rows still shown, and nothing on a narrow window.
  useEffect(() => {
    setSelection((current) => {
      if (!wide) return current.ids.size === 0 && current.anchor === null ? current : noSelection;
      const present = new Set(rows.map((row) => row.id));
      const kept = [...current.ids].filter((id) => present.has(id));
      if (kept.length === current.ids.size) return current;
      return { ids: new Set(kept), anchor: current.anchor };
    });
  }, [rows, wide]);

  // After each display: keep the rows in place when older ones were added,
  // else follow the bottom; then fill an area that the rows do not fill.
  useLayoutEffect(() => {
    const area = scrollRef.current;
    if (!area || !view) return;
    const pending = saved.current;
    if (pending && view.shown > pending.shown) {
      saved.current = null;
      scrollArea(area, pending.top + (area.scrollHeight - pending.height));
    } else if (sticky.current) {
      scrollArea(area, area.scrollHeight);
    }
    follow(area);
    if (area.scrollHeight <= area.clientHeight + 1 && view.older && view.shown === n) grow(view.total);
  }, [view, heights]);

  // A list that follows its bottom keeps following it when the window resizes.
  useEffect(() => {
    const area = scrollRef.current;
    if (!area || typeof ResizeObserver === "undefined") return undefined;
    const observer = new ResizeObserver(() => {
      if (sticky.current) scrollArea(area, area.scrollHeight);
      follow(area);
    });
    observer.observe(area);
    return () => observer.disconnect();
  }, []);

  const onScroll = () => {
    const area = scrollRef.current;
    if (!area || !view) return;
    follow(area);
    if (ownScroll.current !== null && Math.abs(area.scrollTop - ownScroll.current) < 1) {
      ownScroll.current = null;
      return;
    }
    ownScroll.current = null;
    sticky.current = area.scrollHeight - area.scrollTop - area.clientHeight < stickDistance;
    const overflows = area.scrollHeight > area.clientHeight + 1;
    if (area.scrollTop <= olderDistance && view.older && overflows && saved.current === null && view.shown === n) {
      saved.current = { top: area.scrollTop, height: area.scrollHeight, shown: view.shown, items: itemsHeight };
      grow(view.total);
    }
  };

  const onEdit = useCallback((id: string, edit: OperationEdit) => {
    void api.run("upsertOperation", { id, ...edit });
  }, []);
  const onDeleteRow = useCallback((id: string) => setPendingDelete([id]), []);

  // ---- Selection by pointer and keyboard ----

  const onMouseDown = (event: MouseEvent) => {
    if (!wide || event.button !== 0 || isTextLike(event.target)) return;
    const command = event.ctrlKey || event.metaKey;
    if (!command && !event.shiftKey) return;
    const id = rowIdOf(event.target);
    if (id === null) return;
    event.preventDefault();
    setSelection((current) => {
      if (event.shiftKey) return selectRange(current, rowsRef.current, id, command);
      return toggle(current, id);
    });
  };

  const onClickCapture = (event: MouseEvent) => {
    if (!wide || isTextLike(event.target)) return;
    if (!(event.shiftKey || event.ctrlKey || event.metaKey)) return;
    if (rowIdOf(event.target) === null) return;
    event.preventDefault();
    event.stopPropagation();
  };

  const onContextMenu = (event: MouseEvent) => {
    if (wide && event.ctrlKey && rowIdOf(event.target) !== null) event.preventDefault();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (!wide || event.altKey || isTextLike(event.target)) return;
    const id = rowIdOf(event.target);
    if (id === null) return;
    const command = event.ctrlKey || event.metaKey;
    if (command && !event.shiftKey && (event.key === " " || event.code === "Space")) {
      event.preventDefault();
      setSelection((current) => toggle(current, id));
      return;
    }
    if (!event.shiftKey || command || (event.key !== "ArrowDown" && event.key !== "ArrowUp")) return;
    const list = rowsRef.current;
    const here = list.findIndex((row) => row.id === id);
    const target = list[here + (event.key === "ArrowDown" ? 1 : -1)];
    if (!target) return;
    event.preventDefault();
    setSelection((current) =>
      selectRange(current.anchor === null ? { ids: current.ids, anchor: id } : current, list, target.id, false),
    );
    // The focus goes to the same column of the target row.
    const column = (event.target as Element).closest<HTMLElement>("[data-col]")?.dataset["col"];
    const targetRow = scrollRef.current?.querySelector(`[data-operation-id="${CSS.escape(target.id)}"]`);
    const cell = column ? targetRow?.querySelector(`[data-col="${column}"]`) : null;
    if (cell && cell.querySelector("[data-cell-editor], input, select, button")) {
      const control = cell.querySelector<HTMLElement>("[data-cell-editor], input, select, button");
      if (cell.hasAttribute("data-grid-cell")) focusCell(cell);
      else control?.focus();
    } else {
      targetRow?.querySelector<HTMLElement>(".pointing-input")?.focus();
    }
  };

  // ---- Actions on the selection ----

  const selectedIds = [...selection.ids];
  const showBar = wide && selectedIds.length > 0;
  // The bar takes its height from the area: a list that follows its bottom
  // moves down in the same drawing, before a scroll or a click can come in
  // between and be taken as the user's (the area's resize is only seen at
  // the next frame).
  useLayoutEffect(() => {
    const area = scrollRef.current;
    if (area && sticky.current) scrollArea(area, area.scrollHeight);
  }, [showBar]);

  const confirmDelete = () => {
    const ids = pendingDelete ?? [];
    setPendingDelete(null);
    if (ids.length === 0) return;
    void api.run("deleteOperations", { ids });
    setSelection((current) => {
      const kept = [...current.ids].filter((id) => !ids.includes(id));
      return { ids: new Set(kept), anchor: current.anchor };
    });
  };

  const deleting = pendingDelete ?? [];
  const deletingPointed = deleting.some((id) => rows.find((row) => row.id === id)?.checked);
  const many = deleting.length > 1;

  return (
    <div class="operations-list" ref={rootRef}>
      {showBar && (
        <SelectionBar
          count={selectedIds.length}
          canMove={screen.moveTargets.length > 0}
          onPoint={() => void api.run("pointOperations", { ids: selectedIds })}
          onMove={() => setMoving(true)}
          onDelete={() => setPendingDelete(selectedIds)}
        />
      )}
      <div class="operations-scroll" ref={scrollRef} onScroll={onScroll} data-rows={view?.shown}>
        {view && (
          <div
            class="operations-content"
            onMouseDown={onMouseDown}
            onClickCapture={onClickCapture}
            onContextMenu={onContextMenu}
            onKeyDown={onKeyDown}
            onFocusIn={(event) => {
              const id = rowIdOf(event.target);
              focusId.current = id;
              // Drawn again only when the row is at an edge of what is drawn, so that its neighbours come.
              const index = id === null ? -1 : (indexOfRow.get(id) ?? -1);
              if (index >= 0 && !lastRanges.current.some(([from, to]) => from < index && index < to - 1)) {
                setSeenVersion((version) => version + 1);
              }
            }}
          >
            {view.older && <p class="operations-older">{t("operations.older")}</p>}
            {view.opening && <OpeningLine opening={view.opening} accountId={accountId} />}
            {view.empty && <p class="operations-empty">{t("operations.emptyTitle")}</p>}
            <div class="operations-items" ref={itemsRef}>
              <OperationItems
                items={items}
                starts={starts}
                ranges={ranges}
                choices={choices}
                selected={selection.ids}
                onEdit={onEdit}
                onDelete={onDeleteRow}
              />
            </div>
          </div>
        )}
      </div>
      <ComposeLine screen={screen} accountId={accountId} onCreated={() => (sticky.current = true)} />
      {pendingDelete && (
        <ConfirmDialog
          title={t("common.delete")}
          message={many ? t("operations.confirmDeleteMany") : t("operations.confirmDelete")}
          detail={
            deletingPointed
              ? many
                ? t("operations.confirmDeletePointedMany")
                : t("operations.confirmDeletePointed")
              : undefined
          }
          onConfirm={confirmDelete}
          onCancel={() => setPendingDelete(null)}
        />
      )}
      {moving && (
        <MoveDialog
          targets={screen.moveTargets}
          onClose={() => setMoving(false)}
          onMove={(targetAccountId) => {
            setMoving(false);
            void api.run("moveOperations", { ids: selectedIds, targetAccountId });
            setSelection(noSelection);
          }}
        />
      )}
    </div>
  );
}
