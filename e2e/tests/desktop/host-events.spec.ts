// The window's page hears the host: a revision moved by no request of the
// page's own client is drawn at once, without a reload.
import { test, expect } from "./window";

test.describe.configure({ timeout: 60_000 });

test("a change the page's client did not make is drawn at once", async ({ window }) => {
  await window.find(`//h2[normalize-space()="Aucun compte"]`);
  // Sent around the page's client, which therefore learns nothing from the answer.
  const saved = await window.run<{ ok: boolean }>(
    `return fetch("/api/commands/saveAccount", { method: "POST", body: JSON.stringify(
       { name: "Compte de Léa", bankId: "lcl", accountType: "checking", initialBalance: "0" }) })
       .then((answer) => answer.json());`,
  );
  expect(saved.ok).toBe(true);
  await window.find(`//a[contains(., "Compte de Léa")]`);
});
