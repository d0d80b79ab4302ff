// The situation screen in the desktop window: a property added through its
// dialog and linked to the household's loan, then the net worth, the cushion
// and the allocation chart read back.
import { test, expect } from "./window";
import { type DesktopSession, Keys } from "./webdriver";

test.describe.configure({ timeout: 60_000 });

const nb = (text: string) => text.replace(/ /g, "\u00a0");
const button = (text: string) => `//button[normalize-space()="${text}"]`;

/** The text of the first node that the XPath names (an attribute gives its value). */
const textOf = (window: DesktopSession, xpath: string) =>
  window.run<string | null>(`return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.textContent ?? null`, xpath);

/** Runs a command through the page's own address space (calepa://); its answer. */
function command(window: DesktopSession, name: string, body: object) {
  return window.run<{ ok: boolean; id?: string }>(
    `return fetch("/api/commands/" + arguments[0], { method: "POST", body: JSON.stringify(arguments[1]) })
       .then((answer) => answer.json());`,
    name,
    body,
  );
}

test("a property linked to its loan through the dialog gives the net worth and the cushion", async ({ window }) => {
  const start = new Date();
  start.setMonth(start.getMonth() + 1, 10);
  const startDate = `${start.getFullYear()}-${String(start.getMonth() + 1).padStart(2, "0")}-10`;
  await command(window, "saveAccount", {
    name: "Prêt maison",
    bankId: "lcl",
    accountType: "credit",
    initialBalance: "0",
    credit: { contractNumber: "", amount: "120 000", annualRate: "0", installments: "240", startDate, insurance: "0" },
  });
  await command(window, "saveIncome", { id: "", label: "Salaire", amount: "4 000", months: "12", role: "salary", rentCushion: false });
  await window.run(`history.pushState(null, "", "/situation"); dispatchEvent(new PopStateEvent("popstate"));`);
  await window.find(`//h1[normalize-space()="Situation financière"]`);

  await window.click(button("Ajouter un bien"));
  const dialog = `//*[@role="dialog"]`;
  // The name has the focus: typing goes straight into it.
  await window.waitFor(
    async () => (await window.run<string>(`return document.activeElement.id`)) === "property-name",
    "the focus on the property's name",
  );
  await window.type(`//*[@id="property-name"]`, "Maison");
  await window.type(`//*[@id="property-estimate"]`, "300 000");
  await window.run(
    `const select = document.getElementById("property-credit");
     select.value = [...select.options].find((option) => option.text === "Prêt maison").value;
     select.dispatchEvent(new Event("change", { bubbles: true }));`,
  );
  await window.click(`${dialog}//label[normalize-space()="Résidence principale"]`);
  await window.click(`//*[@id="property-name"]`);
  await window.press(Keys.enter);
  await window.find(`//table[@aria-labelledby="situation-real-estate-title"]//a[normalize-space()="Prêt maison"]`);
  expect(await window.count(dialog)).toBe(0);

  expect(await textOf(window, `//*[contains(@class, "situation-net-amount")]`)).toBe(nb("180 000 €"));
  // Six months of the residence's loan: 6 × 500 €.
  expect(await textOf(window, `//*[@aria-labelledby="indicator-cushion-title"]//p[contains(@class, "situation-big-figure")]`)).toBe(
    nb("3 000 €"),
  );
  expect(await textOf(window, `//ul[contains(@class, "allocation-legend")]`)).toBe(`Immobilier${nb("300 000 €")}`);
  expect(await textOf(window, `//*[local-name()="svg" and @role="img"]/@aria-label`)).toBe(
    "Immobilier 100,0\u00a0%",
  );
});
