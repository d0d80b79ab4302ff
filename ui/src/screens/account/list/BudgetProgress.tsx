export interface BudgetProgressProps {
  /** The consumed share in percent, unclamped. */
  percent: number;
  /** The share as written by the host ("130 %"). */
  text: string;
}

/** A thin bar of a budget's consumption, then its percentage in words. */
export function BudgetProgress({ percent, text }: BudgetProgressProps) {
  const width = Math.min(100, Math.max(0, percent));
  return (
    <span class="budget-progress">
      <span class="budget-progress-track" aria-hidden="true">
        <span class="budget-progress-fill" style={{ width: `${width}%` }} />
      </span>
      <span class="budget-progress-text">{text}</span>
    </span>
  );
}
