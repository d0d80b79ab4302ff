import { useState } from "preact/hooks";
import { rememberDialogOpener } from "../../components/dialogOpener";
import { PageHeader } from "../../components/PageHeader";
import { t } from "../../i18n";
import { useView } from "../../useView";
import type { SituationView } from "./api";
import { IndicatorsSection } from "./IndicatorsSection";
import { ExpensesSection, IncomesSection } from "./HouseholdSections";
import "./situation.css";
import { NetWorthCard, WealthSection } from "./WealthSection";

/** The household's net worth, beside the screen's title. */
function NetWorthFigure({ net }: { net: string }) {
  return (
    <p class="situation-net-figure">
      <span class="situation-net-label">{t("situation.netTitle")}</span>
      <strong class="amount situation-net-amount">{net}</strong>
    </p>
  );
}

/** Which line of the screen has its dialog open. */
export type SituationDialog =
  | { kind: "income"; id: string | null }
  | { kind: "expense"; id: string | null }
  | { kind: "property"; id: string | null }
  | { kind: "deleteIncome"; id: string }
  | { kind: "deleteExpense"; id: string }
  | { kind: "deleteProperty"; id: string };

/** The household as a whole: incomes, expenses, wealth, net worth and indicators. */
export function SituationScreen() {
  const view: SituationView | null = useView("situation", {});
  const [dialog, setDialog] = useState<SituationDialog | null>(null);
  if (!view) return null;
  const close = () => setDialog(null);
  const open = (next: SituationDialog, event: MouseEvent) => {
    rememberDialogOpener(event.currentTarget);
    setDialog(next);
  };
  return (
    <div class="page situation-page">
      <PageHeader title={t("situation.title")}>
        <NetWorthFigure net={view.net} />
      </PageHeader>
      <div class="situation-stack">
        <IncomesSection lines={view.incomes} dialog={dialog} onDialog={open} onClose={close} />
        <ExpensesSection lines={view.expenses} dialog={dialog} onDialog={open} onClose={close} />
        <WealthSection view={view} dialog={dialog} onDialog={open} onClose={close} />
        <NetWorthCard net={view.net} />
        <IndicatorsSection indicators={view.indicators} />
      </div>
    </div>
  );
}
