import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { AmountDisplay } from "../../../components/AmountDisplay";
import { CategoryLabel } from "../../../components/categories";
import { t } from "../../../i18n";
import type { CalendarDay } from "../api";

/** Room kept between the panel and the window's edges, and between the panel and its day. */
const edge = 8;
const gap = 6;
/** At this width and below, the bottom navigation bar takes the foot of the window. */
const narrowWindow = 860;
const bottomBar = 88;

interface Rect {
  top: number;
  bottom: number;
  left: number;
}

/**
 * Where the panel goes: under the day, else above it when it would pass the
 * window's lower limit; always inside the window's edges.
 */
export function placePopover(
  cell: Rect,
  panel: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  const left = Math.max(edge, Math.min(cell.left, window.width - edge - panel.width));
  const lowerLimit = window.height - (window.width <= narrowWindow ? bottomBar : edge);
  let top = cell.bottom + gap;
  if (top + panel.height > lowerLimit) top = Math.max(edge, cell.top - gap - panel.height);
  return { left, top };
}

export interface DayPopoverProps {
  day: CalendarDay;
  /** The operation whose pill opened the panel. */
  highlighted: string;
  /** The day's cell, which the panel is placed against. */
  anchor: () => HTMLElement | null;
  onPointerEnter: () => void;
  onPointerLeave: () => void;
}

/** The floating panel listing one day's operations that pass the filters. */
export function DayPopover({ day, highlighted, anchor, onPointerEnter, onPointerLeave }: DayPopoverProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const place = () => {
      const panel = panelRef.current;
      const cell = anchor();
      if (!panel || !cell) return;
      const next = placePopover(
        cell.getBoundingClientRect(),
        { width: panel.offsetWidth, height: panel.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      );
      setPosition((current) => (current && current.left === next.left && current.top === next.top ? current : next));
    };
    place();
    // Any scroll (the page's, the grid's) and any resize moves the day under the panel.
    window.addEventListener("scroll", place, true);
    window.addEventListener("resize", place);
    return () => {
      window.removeEventListener("scroll", place, true);
      window.removeEventListener("resize", place);
    };
  });

  const titleId = "day-popover-title";
  return (
    <div
      ref={panelRef}
      class="day-popover"
      role="dialog"
      aria-labelledby={titleId}
      style={position ? { left: `${position.left}px`, top: `${position.top}px` } : { visibility: "hidden" }}
      onMouseEnter={onPointerEnter}
      onMouseLeave={onPointerLeave}
    >
      <h3 id={titleId} class="day-popover-title">
        {day.panelTitle}
      </h3>
      <ul class="day-popover-list">
        {day.pills.map((pill) => (
          <li
            key={pill.id}
            class={`day-popover-item${pill.id === highlighted ? " is-highlighted" : ""}`}
            aria-current={pill.id === highlighted ? "true" : undefined}
          >
            <span class="day-popover-main">
              <span class="day-popover-label">{pill.label}</span>
              <span class="day-popover-meta muted">
                {pill.categoryId === null ? (
                  <span>{t("operations.none")}</span>
                ) : (
                  <CategoryLabel id={pill.categoryId} name={pill.categoryName} />
                )}
                <span class="day-popover-type">{pill.typeWord}</span>
              </span>
            </span>
            <AmountDisplay text={pill.text} kind={pill.income ? "income" : "expense"} />
          </li>
        ))}
      </ul>
    </div>
  );
}
