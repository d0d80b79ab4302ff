// The Budgets tab in the desktop window: a recurring operation defined through
// its dialog, then the plan added to the month.
import { test, expect } from "./window";

test.describe.configure({ timeout: 60_000 });

const field = (scope: string, label: string) =>
  `${scope}//label[.//*[normalize-space()="${label}"]]//*[self::input or self::select]`;
const button = (text: string) => `//button[normalize-space()="${text}"]`;

test("a recurring operation added through its dialog, then the plan added to the month", async ({ window }) => {
  // The account comes through the page's own address space (calepa://).
  const id = await window.run<string>(
    `return fetch("/api/commands/saveAccount", { method: "POST", body: JSON.stringify(
       { name: "Courant", bankId: "lcl", accountType: "checking", initialBalance: "0" }) })
       .then((answer) => answer.json()).then((answer) => answer.id);`,
  );
  await window.run(`history.pushState(null, "", "/accounts/" + arguments[0]); dispatchEvent(new PopStateEvent("popstate"));`, id);
  await window.click(`//*[@role="tab" and normalize-space()="Budgets"]`);
  await window.find(`//p[normalize-space()="Aucune opération récurrente pour ce compte."]`);
  expect(await window.run<boolean>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.disabled`, button("Ajouter au mois"))).toBe(true);

  await window.click(button("Ajouter une opération récurrente"));
  const dialog = `//*[@role="dialog"]`;
  await window.type(field(dialog, "Libellé / Tiers"), "Loyer");
  await window.type(field(dialog, "Jour du mois"), "31");
  await window.type(`//*[@id="recurring-amount"]`, "800");
  await window.click(`${dialog}${button("Enregistrer")}`);
  await window.find(`//table[@aria-label="Opérations récurrentes"]//td[normalize-space()="Loyer"]`);
  expect(await window.count(dialog)).toBe(0);

  await window.click(button("Ajouter au mois"));
  const notice = await window.find(`//*[@role="status"][starts-with(normalize-space(), "Les opérations ont été ajoutées le")]`);
  expect(notice).toBeTruthy();
});
