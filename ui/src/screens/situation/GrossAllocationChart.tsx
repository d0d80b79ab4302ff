import type { AllocationView } from "./api";

/**
 * The gross assets as a ring of slices: the host computes every outline,
 * percentage and label position; this draws them, the centre figure and the
 * legend.
 */
export function GrossAllocationChart({ allocation }: { allocation: AllocationView }) {
  const { slices } = allocation;
  const empty = slices.length === 0;
  return (
    <div class="allocation">
      <svg
        class="allocation-chart"
        viewBox="0 0 360 360"
        role={empty ? undefined : "img"}
        aria-hidden={empty ? "true" : undefined}
        aria-label={empty ? undefined : allocation.description}
      >
        {empty && <circle class="allocation-neutral" cx="180" cy="180" r="89" />}
        {slices.map((slice) => (
          <path
            key={slice.key}
            class={allocation.separated ? "allocation-slice allocation-slice-separated" : "allocation-slice"}
            d={slice.path}
            fill={slice.colour}
            fill-rule="evenodd"
          >
            <title>{slice.title}</title>
          </path>
        ))}
        {slices.map((slice) =>
          slice.leader ? (
            <line
              key={`${slice.key}-leader`}
              class="allocation-leader"
              x1={slice.leader.from.x}
              y1={slice.leader.from.y}
              x2={slice.leader.to.x}
              y2={slice.leader.to.y}
              stroke={slice.colour}
            />
          ) : null,
        )}
        {slices.map((slice) => (
          <text
            key={`${slice.key}-label`}
            class={slice.labelOnRing ? "allocation-label allocation-label-on-ring" : "allocation-label allocation-label-outside"}
            x={slice.label.x}
            y={slice.label.y}
            fill={slice.labelOnRing ? "#fff" : slice.colour}
            text-anchor="middle"
            dominant-baseline="central"
            aria-hidden="true"
          >
            {slice.percent}
          </text>
        ))}
        <text class="allocation-centre-label" x="180" y="168" text-anchor="middle" dominant-baseline="central">
          {allocation.grossLabel}
        </text>
        <text class="allocation-centre-amount" x="180" y="190" text-anchor="middle" dominant-baseline="central">
          {allocation.gross}
        </text>
      </svg>
      {!empty && (
        <ul class="allocation-legend">
          {slices.map((slice) => (
            <li key={slice.key}>
              <span class="allocation-swatch" style={{ background: slice.colour }} aria-hidden="true" />
              <span class="allocation-legend-text">{slice.text}</span>
              <span class="amount allocation-legend-amount">{slice.amount}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
