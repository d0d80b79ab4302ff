import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { AmountDisplay } from "../../../components/AmountDisplay";
import { MonthNavigator } from "../../../components/MonthNavigator";
import { useView } from "../../../useView";
import type { CalendarDay, CalendarPill, OperationFilters } from "../api";
import type { MonthMoves } from "../FilterPanel";
import "./calendar.css";
import { DayPopover } from "./DayPopover";

/** How long an unpinned panel stays after the pointer leaves its day. */
const closeDelayMs = 160;

/** The day and operation the panel shows, and whether a click pinned it. */
interface Shown {
  date: string;
  operationId: string;
  pinned: boolean;
}

export interface OperationsCalendarProps {
  /** The account, the shown month, the search and the three filters. */
  filters: OperationFilters;
  moves: MonthMoves;
}

function weeksOf(cells: (CalendarDay | null)[]): (CalendarDay | null)[][] {
  const weeks: (CalendarDay | null)[][] = [];
  for (let start = 0; start < cells.length; start += 7) weeks.push(cells.slice(start, start + 7));
  return weeks;
}

/** The calendar view of the Opérations tab: one month, a cell per day, a pill per operation. */
export function OperationsCalendar({ filters, moves }: OperationsCalendarProps) {
  const view = useView("operationsCalendar", filters);
  const rootRef = useRef<HTMLElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);
  const [shown, setShownState] = useState<Shown | null>(null);
  // The timer and the handlers read the panel's state as it is now, not as it was drawn.
  const shownRef = useRef<Shown | null>(null);
  const closeTimer = useRef<number | null>(null);
  // Whether the press that ends in a click began on the pinned operation's pill.
  const press = useRef<{ operationId: string; onPinned: boolean } | null>(null);
  const centredMonth = useRef<string | null>(null);

  const setShown = (next: Shown | null) => {
    shownRef.current = next;
    setShownState(next);
  };
  const cancelClose = () => {
    if (closeTimer.current !== null) window.clearTimeout(closeTimer.current);
    closeTimer.current = null;
  };
  const close = () => {
    cancelClose();
    if (shownRef.current) setShown(null);
  };
  const startClose = () => {
    cancelClose();
    closeTimer.current = window.setTimeout(() => {
      closeTimer.current = null;
      if (shownRef.current && !shownRef.current.pinned) setShown(null);
    }, closeDelayMs);
  };

  // Pointing at a pill (or focusing it) shows its day, unless another day is pinned.
  const point = (date: string, operationId: string) => {
    cancelClose();
    const current = shownRef.current;
    if (current?.pinned) {
      if (current.date === date && current.operationId !== operationId) setShown({ ...current, operationId });
      return;
    }
    if (current?.date !== date || current.operationId !== operationId) setShown({ date, operationId, pinned: false });
  };
  const pressStart = (operationId: string) => {
    const current = shownRef.current;
    press.current = { operationId, onPinned: !!current?.pinned && current.operationId === operationId };
  };
  const activate = (date: string, operationId: string) => {
    const current = shownRef.current;
    const began = press.current?.operationId === operationId ? press.current : null;
    press.current = null;
    const onPinned = began ? began.onPinned : !!current?.pinned && current.operationId === operationId;
    if (onPinned) close();
    else {
      cancelClose();
      setShown({ date, operationId, pinned: true });
    }
  };

  // A new month closes the panel; leaving the calendar drops the pending delay.
  useEffect(() => close(), [filters.month]);
  useEffect(() => cancelClose, []);

  // A press outside the calendar or Escape closes the panel, pinned or not.
  const open = shown !== null;
  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: PointerEvent) => {
      if (!(event.target instanceof Node) || !rootRef.current?.contains(event.target)) close();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  // The panel's operation must still be there and pass the filters.
  const day = shown && view ? (view.cells.find((cell) => cell?.date === shown.date) ?? null) : null;
  const present = !!day && day.pills.some((pill) => pill.id === shown?.operationId);
  useEffect(() => {
    if (shown && view && !present) close();
  }, [view, shown, present]);

  // A month shown for the first time scrolls today's cell to the middle, else to the far left.
  useLayoutEffect(() => {
    const scroller = scrollRef.current;
    if (!view || !scroller || centredMonth.current === view.title) return;
    centredMonth.current = view.title;
    const today = scroller.querySelector<HTMLElement>(".calendar-day.is-today");
    if (!today) {
      scroller.scrollLeft = 0;
      return;
    }
    const cell = today.getBoundingClientRect();
    const frame = scroller.getBoundingClientRect();
    scroller.scrollLeft = cell.left - frame.left + scroller.scrollLeft + cell.width / 2 - scroller.clientWidth / 2;
  }, [view]);

  if (!view) return null;

  const pill = (cell: CalendarDay, item: CalendarPill) => (
    <button
      key={item.id}
      type="button"
      class={`calendar-pill${item.income ? " is-income" : " is-expense"}${item.budget ? " is-budget" : ""}${
        shown?.operationId === item.id && present ? " is-active" : ""
      }`}
      aria-label={item.name}
      aria-haspopup="dialog"
      onMouseEnter={() => point(cell.date, item.id)}
      onFocus={() => point(cell.date, item.id)}
      onPointerDown={() => pressStart(item.id)}
      onClick={() => activate(cell.date, item.id)}
    >
      {item.text}
    </button>
  );

  return (
    <section class="operations-calendar" ref={rootRef}>
      <MonthNavigator
        title={view.navigatorTitle}
        isCurrentMonth={view.isCurrentMonth}
        onToday={moves.onToday}
        onPrevious={() => moves.onMonth(view.previousMonth)}
        onNext={() => moves.onMonth(view.nextMonth)}
      />
      <div class="calendar-scroll" ref={scrollRef}>
        <div class="calendar-grid" role="grid" aria-label={view.title}>
          <div class="calendar-row" role="row">
            {view.weekdays.map((weekday) => (
              <div key={weekday} class="calendar-weekday" role="columnheader">
                {weekday}
              </div>
            ))}
          </div>
          {weeksOf(view.cells).map((week, index) => (
            <div key={index} class="calendar-row" role="row">
              {week.map((cell, column) =>
                cell ? (
                  <div
                    key={cell.date}
                    role="gridcell"
                    data-date={cell.date}
                    class={`calendar-day ${cell.balance.negative ? "is-negative" : "is-positive"}${
                      cell.today ? " is-today" : ""
                    }${cell.future ? " is-future" : ""}`}
                    aria-current={cell.today ? "date" : undefined}
                    onMouseLeave={startClose}
                  >
                    <div class="calendar-day-head">
                      <span class="calendar-day-number">{cell.day}</span>
                      <span class="calendar-day-balance" title={cell.tooltip}>
                        <AmountDisplay text={cell.balance.text} kind="balance" negative={cell.balance.negative} />
                      </span>
                    </div>
                    <div class="calendar-pills">{cell.pills.map((item) => pill(cell, item))}</div>
                  </div>
                ) : (
                  <div key={`empty-${column}`} role="gridcell" class="calendar-empty" />
                ),
              )}
            </div>
          ))}
        </div>
      </div>
      {shown && day && present && (
        <DayPopover
          day={day}
          highlighted={shown.operationId}
          anchor={() => rootRef.current?.querySelector<HTMLElement>(`[data-date="${shown.date}"]`) ?? null}
          onPointerEnter={cancelClose}
          onPointerLeave={startClose}
        />
      )}
    </section>
  );
}
