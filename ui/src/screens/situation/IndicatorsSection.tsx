import { t } from "../../i18n";
import type { IndicatorLineView, SituationView } from "./api";
import { SituationCard } from "./HouseholdSections";

/** A label on the left, its amount on the right, and a muted note across the line when there is one. */
function IndicatorLine({ line, note = null }: { line: IndicatorLineView; note?: string | null }) {
  return (
    <div class={line.emphasised ? "indicator-line indicator-line-emphasised" : "indicator-line"}>
      <dt>{line.text}</dt>
      <dd class="amount">{line.amount}</dd>
      {note !== null && <dd class="indicator-note muted small">{note}</dd>}
    </div>
  );
}

/** The debt ratio and the liquidity cushion, each with the lines it is made of. */
export function IndicatorsSection({ indicators }: { indicators: SituationView["indicators"] }) {
  const { debtRatio, cushion } = indicators;
  return (
    <SituationCard id="situation-indicators-title" title={t("situation.indicatorsTitle")} lead={t("situation.indicatorsEmpty")}>
      <section class="indicator-block" aria-labelledby="indicator-debt-title">
        <h3 id="indicator-debt-title" class="situation-subtitle">
          {t("situation.indicators.debtRatio")}
        </h3>
        {debtRatio.ratio === null ? (
          <p class="muted">{t("situation.indicators.debtUnavailable")}</p>
        ) : (
          <p class="situation-big-figure">{debtRatio.ratio}</p>
        )}
        <dl class="indicator-lines">
          {debtRatio.numeratorLines.map((line) => (
            <IndicatorLine key={line.text} line={line} />
          ))}
        </dl>
        <dl class="indicator-lines indicator-lines-separated">
          {debtRatio.denominatorLines.map((line) => (
            <IndicatorLine key={line.text} line={line} />
          ))}
        </dl>
        {debtRatio.creditsIncomplete && <p class="muted">{t("situation.indicators.creditsIncomplete")}</p>}
      </section>
      <section class="indicator-block" aria-labelledby="indicator-cushion-title">
        <h3 id="indicator-cushion-title" class="situation-subtitle">
          {t("situation.indicators.cushion")}
        </h3>
        <p class="situation-big-figure">{cushion.total}</p>
        <dl class="indicator-lines">
          {cushion.lines.map((line) => (
            <IndicatorLine key={line.text} line={line} note={line.note} />
          ))}
        </dl>
      </section>
    </SituationCard>
  );
}
