import type { ProgressTone } from "../api/endpoints";
import "./ProgressBar.css";

export interface ProgressBarProps {
  percent: number;
  label: string;
  tone?: ProgressTone;
}

/** A progress bar whose filled part is `percent` % of its width. */
export function ProgressBar({ percent, label, tone = "credit" }: ProgressBarProps) {
  const shown = Math.min(100, Math.max(0, percent));
  return (
    <div
      class={`credit-progress${tone === "savings" ? " is-savings" : ""}`}
      role="progressbar"
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={shown}
      aria-label={label}
      title={label}
    >
      <div class="credit-progress-fill" style={{ width: `${shown}%` }} />
    </div>
  );
}
