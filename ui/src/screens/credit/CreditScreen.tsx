import type { ComponentType } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { Button } from "../../components/Button";
import { PageHeader } from "../../components/PageHeader";
import { ProgressBar } from "../../components/ProgressBar";
import { t } from "../../i18n";
import { navigate, navigationState } from "../../router";
import { useView } from "../../useView";
import type { CreditFact, CreditScreenView } from "./api";
import "./credit.css";

/** Follows an in-page link, leaving modified clicks (new tab, new window) to the browser. */
export function followLink(event: MouseEvent, to: string): void {
  if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  event.preventDefault();
  navigate(to);
}

/** True once the element has scrolled out of view above the top of the main area. */
function useScrolledPast(element: HTMLElement | null): boolean {
  const [past, setPast] = useState(false);
  useEffect(() => {
    if (!element) return undefined;
    const root = document.getElementById("main-area");
    const observer = new IntersectionObserver(
      ([entry]) => {
        if (!entry) return;
        const top = entry.rootBounds?.top ?? 0;
        setPast(!entry.isIntersecting && entry.boundingClientRect.top < top);
      },
      { root, threshold: 0 },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [element]);
  return past;
}

function FactValue({ fact, view }: { fact: CreditFact; view: CreditScreenView }) {
  if (fact.key !== "monthly" || !view.progress) return <>{fact.value}</>;
  return (
    <span class="credit-fact-monthly">
      <span>{fact.value}</span>
      <ProgressBar percent={view.progress.percent} label={view.progress.label} tone={view.progress.tone} />
    </span>
  );
}

function Schedule({ schedule }: { schedule: NonNullable<CreditScreenView["schedule"]> }) {
  return (
    <table class="credit-schedule" aria-label={t("accounts.credit.schedule")}>
      <thead>
        <tr>
          <th scope="col" class="credit-col-installment">
            {t("accounts.credit.installment")}
          </th>
          <th scope="col">{t("accounts.credit.date")}</th>
          <th scope="col">{t("accounts.credit.interest")}</th>
          <th scope="col">{t("accounts.credit.amortization")}</th>
          <th scope="col">{t("accounts.credit.insuranceColumn")}</th>
          <th scope="col">{t("accounts.credit.remainingCapital")}</th>
          <th scope="col">{t("accounts.credit.paymentTotal")}</th>
        </tr>
      </thead>
      <tbody>
        {schedule.rows.map((row) => (
          <tr key={row.installment} class={row.past ? "is-past" : undefined}>
            <td class="credit-col-installment">{row.installment}</td>
            <td>{row.date}</td>
            <td>{row.interest}</td>
            <td>{row.amortization}</td>
            <td>{row.insurance}</td>
            <td>{row.remaining}</td>
            <td>{row.total}</td>
          </tr>
        ))}
      </tbody>
      <tfoot>
        <tr>
          <td class="credit-col-installment" />
          <th scope="row">{t("accounts.credit.total")}</th>
          <td>{schedule.totals.interest}</td>
          <td>{schedule.totals.amortization}</td>
          <td>{schedule.totals.insurance}</td>
          <td />
          <td>{schedule.totals.total}</td>
        </tr>
      </tfoot>
    </table>
  );
}

export interface CreditScreenProps {
  accountId: string;
  /** The dialog that edits the loan's account; the shell supplies the accounts screen's. */
  editDialog: ComponentType<{ accountId: string; onClose: () => void }>;
}

/** The screen of a loan: its terms, how far it is repaid, and its amortisation table. */
export function CreditScreen({ accountId, editDialog: EditDialog }: CreditScreenProps) {
  const view = useView("creditScreen", { id: accountId });
  const [editing, setEditing] = useState(false);
  // Where the back link leads is decided by how the screen was reached.
  const [fromCalendar] = useState(() => navigationState().fromCreditCalendar === true);
  const [facts, setFacts] = useState<HTMLElement | null>(null);
  const summaryShown = useScrolledPast(facts);
  const factsRef = useRef<HTMLDListElement>(null);
  useEffect(() => setFacts(factsRef.current), [view?.complete]);
  // A narrow window wraps the summary onto a second line: the table's pinned
  // header follows its height.
  const pageRef = useRef<HTMLDivElement>(null);
  const summaryRef = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const page = pageRef.current;
    const summary = summaryRef.current;
    if (!page || !summary) return;
    const follow = () => page.style.setProperty("--credit-summary-height", `${summary.offsetHeight}px`);
    follow();
    const observer = new ResizeObserver(follow);
    observer.observe(summary);
    return () => observer.disconnect();
  }, [view?.complete, !!view?.schedule]);

  if (!view || !view.account) return null;
  const back = fromCalendar ? "/accounts/credits" : "/accounts";
  return (
    <div class={`page credit-screen${summaryShown ? " is-summary-shown" : ""}`} ref={pageRef}>
      <a class="back-link" href={back} onClick={(event) => followLink(event, back)}>
        <span aria-hidden="true">‹</span> {t("operations.back")}
      </a>
      <PageHeader title={view.account.name} subtitle={view.account.subtitle}>
        <Button variant="secondary" onClick={() => setEditing(true)}>
          {t("accounts.credit.edit")}
        </Button>
      </PageHeader>
      {!view.complete || !view.schedule ? (
        <p class="muted credit-incomplete">{t("accounts.credit.incomplete")}</p>
      ) : (
        <>
          <dl class="credit-facts card" ref={factsRef}>
            {view.facts.map((fact) => (
              <div key={fact.key} class={`credit-fact credit-fact-${fact.key}`}>
                <dt>{fact.label}</dt>
                <dd>
                  <FactValue fact={fact} view={view} />
                </dd>
              </div>
            ))}
          </dl>
          <div class="credit-summary" aria-hidden={!summaryShown} ref={summaryRef}>
            {view.facts.map((fact) => (
              <span key={fact.key} class="credit-summary-item">
                <span class="muted">{fact.label}</span> <strong>{fact.value}</strong>
              </span>
            ))}
          </div>
          <Schedule schedule={view.schedule} />
        </>
      )}
      {editing && <EditDialog accountId={view.account.id} onClose={() => setEditing(false)} />}
    </div>
  );
}
