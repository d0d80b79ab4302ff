import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { AmountDisplay } from "../../../components/AmountDisplay";
import { Button } from "../../../components/Button";
import { CategoryLabel } from "../../../components/categories";
import { MonthNavigator } from "../../../components/MonthNavigator";
import { t } from "../../../i18n";
import { useView } from "../../../useView";
import type { AnalysisCategory, CategoryDetailView, Direction, DirectionBlock } from "./api";
import "./analysis.css";

/** The open detail: a direction, a category ("" without category) and the listed month. */
interface OpenDetail {
  direction: Direction;
  categoryId: string;
  listedMonth: string;
}

const legendKey = (direction: Direction, categoryId: string) => `${direction}:${categoryId}`;

function CategoryName({ category }: { category: AnalysisCategory }) {
  if (category.icon === null) return <span class="category-label-name">{category.name}</span>;
  return <CategoryLabel id={category.icon} name={category.name} />;
}

function CategoryDonut({ block, onOpen }: { block: DirectionBlock; onOpen: (categoryId: string) => void }) {
  return (
    <div class="category-donut">
      {/* A labelled group rather than an image, so that its slices stay buttons for assistive technology. */}
      <svg viewBox="0 0 200 200" width="220" height="220" role="group" aria-label={block.chartLabel}>
        {block.categories.map((category) => (
          <path
            key={category.categoryId}
            class="donut-slice"
            d={category.path}
            fill={category.colour}
            fill-rule={category.fillRule}
            role="button"
            // Lower case: on SVG elements the attribute is set as written.
            tabindex={0}
            aria-label={category.name}
            onClick={() => onOpen(category.categoryId)}
            onKeyDown={(event) => {
              if (event.key === "Enter" || event.key === " ") {
                event.preventDefault();
                onOpen(category.categoryId);
              }
            }}
          >
            <title>{category.name}</title>
          </path>
        ))}
      </svg>
      <div class={`donut-total${block.total.text.length > 11 ? " is-long" : ""}`}>
        <AmountDisplay text={block.total.text} kind={block.total.kind} />
      </div>
    </div>
  );
}

function DirectionRing({ block, onOpen }: { block: DirectionBlock; onOpen: (categoryId: string) => void }) {
  const headingId = `analysis-${block.direction}`;
  return (
    <section class="direction-ring card" aria-labelledby={headingId}>
      <h2 id={headingId} class="card-title">
        {block.heading}
      </h2>
      {block.empty ? (
        <p class="direction-empty">
          <AmountDisplay text={block.total.text} kind="plain" />
          <span class="muted">{block.emptyText}</span>
        </p>
      ) : (
        <div class="direction-body">
          <CategoryDonut block={block} onOpen={onOpen} />
          <ul class="analysis-legend">
            {block.categories.map((category) => (
              <li key={category.categoryId}>
                <button
                  type="button"
                  class="legend-row"
                  data-legend={legendKey(block.direction, category.categoryId)}
                  onClick={() => onOpen(category.categoryId)}
                >
                  <span class="legend-swatch" style={{ background: category.colour }} aria-hidden="true" />
                  <span class="legend-name">
                    <CategoryName category={category} />
                  </span>
                  <span class="legend-share muted">{category.share}</span>
                  <span class="legend-amount">
                    <AmountDisplay text={category.amount.text} kind={category.amount.kind} />
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}

function MonthBars({ view, onList }: { view: CategoryDetailView; onList: (month: string) => void }) {
  const stripRef = useRef<HTMLDivElement>(null);
  // A strip too narrow for the twelve months opens on the latest ones.
  useLayoutEffect(() => {
    const strip = stripRef.current;
    if (strip) strip.scrollLeft = strip.scrollWidth;
  }, []);
  return (
    <div class="month-bars" ref={stripRef}>
      {view.bars.map((bar) => (
        <div key={bar.month} class="month-bar-column">
          <div class="month-bar-plot">
            <button
              type="button"
              class={`month-bar month-bar-${view.direction}${bar.flat ? " is-flat" : ""}`}
              style={bar.flat ? undefined : { height: `${bar.height}%` }}
              aria-label={bar.name}
              title={bar.name}
              aria-pressed={bar.pressed}
              onClick={() => onList(bar.month)}
            />
          </div>
          <span class="month-bar-label">{bar.label}</span>
        </div>
      ))}
    </div>
  );
}

function CategoryDetail({
  accountId,
  month,
  detail,
  onList,
  onClose,
}: {
  accountId: string;
  month: string;
  detail: OpenDetail;
  onList: (month: string) => void;
  onClose: () => void;
}) {
  const view = useView("analysisDetail", {
    id: accountId,
    month,
    direction: detail.direction,
    category: detail.categoryId,
    listed: detail.listedMonth,
  });
  const headingRef = useRef<HTMLHeadingElement>(null);
  const opened = useRef(false);
  useEffect(() => {
    if (view && !opened.current) {
      opened.current = true;
      headingRef.current?.focus();
    }
  }, [view]);

  if (!view) return null;
  return (
    <section class="category-detail card" aria-labelledby="category-detail-title">
      <div class="category-detail-head">
        <h2 id="category-detail-title" class="card-title" tabIndex={-1} ref={headingRef}>
          {view.heading}
        </h2>
        <Button variant="secondary" onClick={onClose}>
          {t("common.close")}
        </Button>
      </div>
      <MonthBars view={view} onList={onList} />
      <h3 class="listed-month">{view.listedTitle}</h3>
      {view.emptyText !== null ? (
        <p class="muted">{view.emptyText}</p>
      ) : (
        <div class="category-operations">
          <table class="category-operations-table">
            <thead>
              <tr>
                <th scope="col">{t("operations.date")}</th>
                <th scope="col">{t("analysis.label")}</th>
                <th scope="col" class="amount-column">
                  {t("budgets.amount")}
                </th>
              </tr>
            </thead>
            <tbody>
              {view.rows.map((row) => (
                <tr key={row.id}>
                  <td class="date-cell">{row.date}</td>
                  <td>{row.label}</td>
                  <td class="amount-column">
                    <AmountDisplay text={row.amount.text} kind={row.amount.kind} />
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
    </section>
  );
}

export interface AnalysisTabProps {
  accountId: string;
  /** The analysed month, held by the account screen. */
  month: string;
  onMonth: (month: string) => void;
}

/** The Analyse tab: the month's receipts and expenses by category, or one category's detail. */
export function AnalysisTab({ accountId, month, onMonth }: AnalysisTabProps) {
  const view = useView("analysis", { id: accountId, month });
  const [detail, setDetail] = useState<OpenDetail | null>(null);
  const closedFrom = useRef<string | null>(null);

  // Back on the two blocks, the focus returns to the legend row the detail came from.
  useEffect(() => {
    if (detail || !closedFrom.current || !view) return;
    const row = document.querySelector<HTMLElement>(`[data-legend="${CSS.escape(closedFrom.current)}"]`);
    closedFrom.current = null;
    row?.focus();
  }, [detail, view]);

  if (!view) return null;
  const move = (next: string) => {
    setDetail(null);
    onMonth(next);
  };
  return (
    <div class="analysis-tab">
      <div class="analysis-toolbar">
        <MonthNavigator
          title={view.title}
          isCurrentMonth={view.isCurrentMonth}
          onToday={() => move(view.currentMonth)}
          onPrevious={() => move(view.previousMonth)}
          onNext={() => move(view.nextMonth)}
        />
      </div>
      {detail ? (
        <CategoryDetail
          accountId={accountId}
          month={view.month}
          detail={detail}
          onList={(listedMonth) => setDetail({ ...detail, listedMonth })}
          onClose={() => {
            closedFrom.current = legendKey(detail.direction, detail.categoryId);
            setDetail(null);
          }}
        />
      ) : (
        <div class="analysis-blocks">
          {view.directions.map((block) => (
            <DirectionRing
              key={block.direction}
              block={block}
              onOpen={(categoryId) =>
                setDetail({ direction: block.direction, categoryId, listedMonth: view.month })
              }
            />
          ))}
        </div>
      )}
    </div>
  );
}
