// What fails away from any form is said in French: a view that cannot be
// read (with a retry, never a blank window) and a command whose caller shows
// nothing of its answer.
import { addAccount } from "./account-api";
import { expect, test, browserOnly } from "./fixtures";

const noRoutes = browserOnly("WebDriver cannot intercept the page's requests");

test("a first view that cannot be read shows an error and a retry, not a blank window", noRoutes, async ({ page, calepa }) => {
  let failing = true;
  await page.route("**/api/views/accounts**", (route) =>
    failing ? route.fulfill({ status: 500, body: "{}", contentType: "application/json" }) : route.continue(),
  );
  await page.goto(calepa.url);
  const alert = page.getByRole("alert").filter({ hasText: "Cet écran n’a pas pu être lu." });
  await expect(alert).toBeVisible();
  await expect(page.getByRole("navigation")).toBeVisible();
  failing = false;
  await alert.getByRole("button", { name: "Réessayer" }).click();
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
  await expect(alert).toHaveCount(0);
});

test("a refused or failed command shows its message", noRoutes, async ({ app: page, calepa, request }) => {
  await addAccount(request, calepa, { name: "Courant" });
  await page.reload();
  await page.route("**/api/commands/deleteAccount", (route) => route.abort());
  await page.getByRole("button", { name: "Supprimer" }).first().click();
  await page.getByRole("dialog").getByRole("button", { name: "Confirmer" }).click();
  const alert = page.getByRole("alert").filter({ hasText: "La modification n’a pas pu être faite. Réessayez." });
  await expect(alert).toBeVisible();
  await alert.getByRole("button", { name: "Fermer" }).click();
  await expect(alert).toHaveCount(0);
  await expect(page.getByRole("link", { name: /Courant/ })).toBeVisible();
});

test("a dialog whose form cannot be read does not open and says so, and the next one does", noRoutes, async ({ app: page, calepa, request }) => {
  const checking = await addAccount(request, calepa, { name: "Courant" });
  const cases: [string, string, string, string][] = [
    ["/accounts", "accountDialog", "Ajouter un compte", "Ajouter un compte"],
    [`/accounts/${checking}`, "budgetDialog", "Ajouter un budget", "Ajouter un budget"],
    [`/accounts/${checking}`, "recurringDialog", "Ajouter une opération récurrente", "Ajouter une opération récurrente"],
  ];
  for (const [path, view, button, title] of cases) {
    await page.goto(calepa.origin + path);
    if (view !== "accountDialog") await page.getByRole("tab", { name: "Budgets", exact: true }).click();
    let failing = true;
    let asked = 0;
    await page.route(`**/api/views/${view}**`, (route) => {
      asked += 1;
      return failing ? route.fulfill({ status: 500, body: "{}", contentType: "application/json" }) : route.continue();
    });
    await page.getByRole("button", { name: button }).first().click();
    await expect.poll(() => asked, view).toBe(1);
    await expect(page.getByRole("dialog")).toHaveCount(0);
    const alert = page.getByRole("alert").filter({ hasText: "Ce formulaire n’a pas pu être ouvert. Réessayez." });
    await expect(alert, view).toBeVisible();
    failing = false;
    await page.getByRole("button", { name: button }).first().click();
    const dialog = page.getByRole("dialog", { name: title });
    await expect(dialog).toBeVisible();
    // A form read at last makes the message stale.
    await expect(alert).toHaveCount(0);
    await dialog.getByRole("button", { name: "Annuler" }).click();
    await expect(page.getByRole("dialog")).toHaveCount(0);
    await page.unroute(`**/api/views/${view}**`);
  }
});
