import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { PageHeader } from "../../components/PageHeader";
import { t } from "../../i18n";
import { navigate } from "../../router";
import { useView } from "../../useView";
import type { CreditCalendarRowView, CreditCalendarView } from "./api";
import "./credit-calendar.css";

/** How long the pointer may leave the grid before its hover ends. */
const hoverCloseDelay = 160;
/** A press followed by a longer move (squared, in pixels) is a drag. */
const dragDistanceSquared = 64;

function openCredit(id: string): void {
  navigate(`/accounts/${encodeURIComponent(id)}`, { state: { fromCreditCalendar: true } });
}

function followBack(event: MouseEvent): void {
  if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  event.preventDefault();
  navigate("/accounts");
}

function CreditLink({ row }: { row: CreditCalendarRowView }) {
  const href = `/accounts/${encodeURIComponent(row.id)}`;
  return (
    <a
      class="credit-calendar-name"
      href={href}
      onClick={(event) => {
        if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
        event.preventDefault();
        openCredit(row.id);
      }}
    >
      <strong>{row.name}</strong>
      {row.number && <span class="muted"> {row.number}</span>}
    </a>
  );
}

interface Point {
  x: number;
  y: number;
}

interface Popover {
  row: number;
  /** The pointer's position, or null after a focus or keyboard move. */
  pointer: Point | null;
  anchor: HTMLElement | null;
}

/** Places the pop-over beside the pointer, or under its anchor, inside the window. */
function placePopover(box: HTMLElement, popover: Popover): void {
  const width = box.offsetWidth;
  const height = box.offsetHeight;
  const narrow = window.innerWidth <= 860;
  const bottomLimit = window.innerHeight - (narrow ? 88 : 8);
  let left: number;
  let top: number;
  if (popover.pointer) {
    left = popover.pointer.x + 12;
    top = popover.pointer.y + 12;
    if (top + height > bottomLimit) top = popover.pointer.y - 12 - height;
  } else {
    const rect = popover.anchor?.getBoundingClientRect();
    left = rect?.left ?? 8;
    top = (rect?.bottom ?? 8) + 6;
    if (top + height > bottomLimit) top -= height + 12;
  }
  left = Math.max(8, Math.min(left, window.innerWidth - width - 8));
  top = Math.max(8, top);
  box.style.left = `${left}px`;
  box.style.top = `${top}px`;
}

function CalendarGrid({ view }: { view: CreditCalendarView }) {
  const years = view.years.map((entry) => entry.year);
  const rows = view.rows;
  const firstYear = years[0] ?? 0;
  const scrollYear = view.scrollYear ?? firstYear;

  const [hoveredYear, setHoveredYear] = useState<number | null>(null);
  const [hovering, setHovering] = useState(false);
  const [pinnedYear, setPinnedYear] = useState<number | null>(null);
  const [focused, setFocused] = useState({ row: 0, year: scrollYear });
  const [dismissed, setDismissed] = useState(false);
  const [popover, setPopover] = useState<Popover | null>(null);

  const rootRef = useRef<HTMLDivElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const popoverRef = useRef<HTMLDivElement>(null);
  const leaveTimer = useRef<number | null>(null);
  const press = useRef<{ x: number; y: number; drag: boolean; touch: boolean } | null>(null);
  const lastDrag = useRef(false);

  const selectedYear = hovering ? hoveredYear : (pinnedYear ?? (dismissed ? null : focused.year));
  const selected = view.years.find((entry) => entry.year === selectedYear) ?? null;
  const popoverRow = popover ? rows[popover.row] : undefined;

  const cancelLeave = () => {
    if (leaveTimer.current !== null) window.clearTimeout(leaveTimer.current);
    leaveTimer.current = null;
  };
  useEffect(() => cancelLeave, []);

  // Centre the header of the scroll year in what the pinned name column leaves
  // visible, when the grid first shows and when that year changes.
  useLayoutEffect(() => {
    const area = scrollRef.current;
    const header = area?.querySelector<HTMLElement>(`[data-header-year="${scrollYear}"]`);
    const corner = area?.querySelector<HTMLElement>(".credit-calendar-corner");
    if (!area || !header || !corner) return;
    const box = header.getBoundingClientRect();
    const names = corner.getBoundingClientRect().right;
    const visibleCentre = (names + area.getBoundingClientRect().left + area.clientLeft + area.clientWidth) / 2;
    area.scrollLeft += box.left + box.width / 2 - visibleCentre;
  }, [scrollYear]);

  // The pop-over follows the pointer and stays in place when anything scrolls or the window changes.
  useLayoutEffect(() => {
    const box = popoverRef.current;
    if (!box || !popover) return undefined;
    placePopover(box, popover);
    const again = () => placePopover(box, popover);
    window.addEventListener("scroll", again, true);
    window.addEventListener("resize", again);
    return () => {
      window.removeEventListener("scroll", again, true);
      window.removeEventListener("resize", again);
    };
  }, [popover]);

  const dismissAll = () => {
    cancelLeave();
    setHovering(false);
    setHoveredYear(null);
    setPinnedYear(null);
    setPopover(null);
    setDismissed(true);
  };

  // A press outside the calendar, or Escape, dismisses what shows.
  const showing = popover !== null || selectedYear !== null;
  useEffect(() => {
    if (!showing) return undefined;
    const onPress = (event: PointerEvent) => {
      if (rootRef.current && !rootRef.current.contains(event.target as Node)) dismissAll();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") dismissAll();
    };
    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [showing]);

  /** What lies under a point: a year and a row, read from the cells' data attributes. */
  const targetOf = (element: Element | null) => {
    const cell = element?.closest<HTMLElement>("[data-year], [data-name-row]");
    const rowElement = element?.closest<HTMLElement>("[data-row]");
    return {
      year: cell?.dataset.year ? Number(cell.dataset.year) : null,
      onName: cell?.dataset.nameRow !== undefined,
      row: rowElement?.dataset.row ? Number(rowElement.dataset.row) : null,
      element: cell ?? null,
    };
  };

  const onPointerMove = (event: PointerEvent) => {
    const start = press.current;
    if (start && !start.drag) {
      const dx = event.clientX - start.x;
      const dy = event.clientY - start.y;
      if (dx * dx + dy * dy > dragDistanceSquared) start.drag = true;
    }
    if (event.pointerType === "touch") {
      // A finger dragged across the cells pins the year under it.
      if (start?.drag) {
        const target = targetOf(document.elementFromPoint(event.clientX, event.clientY));
        if (target.year !== null) {
          setPinnedYear(target.year);
          setDismissed(false);
        }
      }
      return;
    }
    cancelLeave();
    const target = targetOf(event.target as Element);
    setHovering(true);
    setDismissed(false);
    if (target.year !== null) setHoveredYear(target.year);
    else if (target.onName) setHoveredYear(null);
    const row = target.row !== null ? rows[target.row] : undefined;
    if (row?.complete && target.row !== null) {
      setPopover({ row: target.row, pointer: { x: event.clientX, y: event.clientY }, anchor: target.element });
    } else {
      setPopover(null);
    }
  };

  const onPointerLeave = () => {
    setPopover(null);
    cancelLeave();
    leaveTimer.current = window.setTimeout(() => {
      leaveTimer.current = null;
      setHovering(false);
      setHoveredYear(null);
    }, hoverCloseDelay);
  };

  const onPointerDown = (event: PointerEvent) => {
    press.current = { x: event.clientX, y: event.clientY, drag: false, touch: event.pointerType === "touch" };
    lastDrag.current = false;
  };
  const onPointerUp = () => {
    lastDrag.current = press.current?.drag ?? false;
    press.current = null;
  };

  const focusCell = (row: number, year: number) => {
    setFocused({ row, year });
    setDismissed(false);
    const button = rootRef.current?.querySelector<HTMLElement>(`[data-cell="${row}:${year}"]`);
    button?.focus();
    const shown = rows[row];
    setPopover(shown?.complete ? { row, pointer: null, anchor: button ?? null } : null);
  };

  const onCellKey = (event: KeyboardEvent, row: number, year: number) => {
    const index = years.indexOf(year);
    let next: [number, number] | null = null;
    if (event.key === "ArrowLeft") next = [row, years[Math.max(0, index - 1)] ?? year];
    else if (event.key === "ArrowRight") next = [row, years[Math.min(years.length - 1, index + 1)] ?? year];
    else if (event.key === "ArrowUp") next = [Math.max(0, row - 1), year];
    else if (event.key === "ArrowDown") next = [Math.min(rows.length - 1, row + 1), year];
    if (!next) return;
    event.preventDefault();
    focusCell(next[0], next[1]);
  };

  const yearClass = (year: number) =>
    `${year === view.currentYear ? " is-current" : ""}${year === selectedYear ? " is-selected" : ""}`;

  return (
    <div class="credit-calendar" ref={rootRef}>
      <div
        class="credit-calendar-scroll"
        ref={scrollRef}
        onPointerMove={onPointerMove}
        onPointerLeave={onPointerLeave}
        onPointerEnter={cancelLeave}
        onPointerDown={onPointerDown}
        onPointerUp={onPointerUp}
      >
        <div
          class="credit-calendar-grid"
          role="grid"
          aria-label={t("accounts.credit.calendar")}
          style={{ "--year-count": years.length }}
        >
          <div class="credit-calendar-row credit-calendar-header" role="row">
            <div class="credit-calendar-corner" role="columnheader">
              <span class="visually-hidden">{t("accounts.groups.credits")}</span>
            </div>
            <div class="credit-calendar-track">
              {years.map((year) => (
                <div key={year} role="columnheader" class="credit-calendar-year-cell" data-year={year}>
                  <button
                    type="button"
                    class={`credit-calendar-year${yearClass(year)}`}
                    data-header-year={year}
                    tabIndex={-1}
                    onClick={() => {
                      if (lastDrag.current) return;
                      setPinnedYear(year);
                      setDismissed(false);
                    }}
                  >
                    {year}
                  </button>
                </div>
              ))}
            </div>
          </div>
          {rows.map((row, index) => (
            <div key={row.id} class="credit-calendar-row" role="row" data-row={index}>
              <div class="credit-calendar-name-cell" role="rowheader" data-name-row={index}>
                <CreditLink row={row} />
              </div>
              <div class="credit-calendar-track">
                {years.map((year) => (
                  <div key={year} role="gridcell" class={`credit-calendar-cell${yearClass(year)}`} data-year={year}>
                    <button
                      type="button"
                      class="credit-calendar-cell-button"
                      data-cell={`${index}:${year}`}
                      aria-label={`${row.name} ${year}`}
                      tabIndex={focused.row === index && focused.year === year ? 0 : -1}
                      onFocus={() => setFocused({ row: index, year })}
                      onKeyDown={(event) => onCellKey(event, index, year)}
                      onClick={(event) => {
                        // A click from the keyboard always opens; a pointer click only when it was no drag.
                        if (event.detail !== 0 && lastDrag.current) return;
                        openCredit(row.id);
                      }}
                    />
                  </div>
                ))}
                {row.bar && (
                  <span
                    class="credit-calendar-bar"
                    aria-hidden="true"
                    style={{
                      left: `calc(var(--year-width) * ${row.bar.offsetMonths} / 12)`,
                      width: `calc(var(--year-width) * ${row.bar.months} / 12)`,
                    }}
                  />
                )}
              </div>
            </div>
          ))}
        </div>
      </div>
      {selected && (
        <p class="credit-calendar-footer" aria-live="polite">
          <span>
            {selected.repaid}
            <strong>{selected.repaidAmount}</strong>
          </span>
          <span>
            {selected.remaining}
            <strong>{selected.remainingAmount}</strong>
          </span>
        </p>
      )}
      {popover && popoverRow?.popover && (
        <div class="credit-calendar-popover card" role="dialog" aria-label={popoverRow.popover.title} ref={popoverRef}>
          <p class="credit-calendar-popover-title">{popoverRow.popover.title}</p>
          <dl>
            {popoverRow.popover.lines.map((line) => (
              <div key={line.label} class="credit-calendar-popover-line">
                <dt class="muted">{line.label}</dt>
                <dd>{line.value}</dd>
              </div>
            ))}
          </dl>
        </div>
      )}
    </div>
  );
}

/** Every loan on one timeline of years, with what they repay and still owe. */
export function CreditCalendarScreen() {
  const view = useView("creditCalendar", {});
  if (!view) return null;
  return (
    <div class="page credit-calendar-screen">
      <a class="back-link" href="/accounts" onClick={followBack}>
        <span aria-hidden="true">‹</span> {t("operations.back")}
      </a>
      <PageHeader title={t("accounts.credit.calendar")} />
      {!view.hasCredits && <p class="muted">{t("accounts.credit.calendarEmpty")}</p>}
      {view.hasCredits && !view.hasGrid && (
        <ul class="credit-calendar-list">
          {view.rows.map((row) => (
            <li key={row.id}>
              <CreditLink row={row} />
            </li>
          ))}
        </ul>
      )}
      {view.hasGrid && <CalendarGrid view={view} />}
    </div>
  );
}
