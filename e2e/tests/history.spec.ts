import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { APIRequestContext } from "@playwright/test";
import { addAccount, command } from "./account-api";
import { expect, test, visit, type Calepa, browserOnly } from "./fixtures";

const pageDialogs = browserOnly("the window's file dialogs are GTK's own, which the page's dialog API does not answer");

/** Links the document to a new file through the save dialog, answered here. */
async function linkFile(request: APIRequestContext, calepa: Calepa, path: string): Promise<void> {
  const headers = { "X-Calepa-Token": calepa.token };
  const saved = command(request, calepa, "saveFileAs", { fileName: "Foyer" });
  let dialog: { id: string } | null = null;
  while (dialog === null) {
    const pending = await (await request.get(`${calepa.origin}/api/dialogs`, { headers })).json();
    dialog = (pending as { dialog: { id: string } | null }).dialog;
  }
  await request.post(`${calepa.origin}/api/dialogs/${dialog.id}`, { data: { path }, headers });
  expect(await saved).toMatchObject({ ok: true, outcome: "done" });
}

const labelsInFile = (path: string) =>
  (JSON.parse(readFileSync(path, "utf8")) as { operations: { label: string }[] }).operations.map((each) => each.label);

test("Ctrl+Z takes back a typed operation, from the list and the file; Ctrl+Shift+Z puts it back", pageDialogs, async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, { name: "Courant" });
  const file = join(calepa.files, "Foyer.calepa");
  await linkFile(request, calepa, file);
  await visit(page, calepa, `/accounts/${accountId}`);

  const undo = page.getByRole("button", { name: "Annuler la dernière modification" });
  const redo = page.getByRole("button", { name: "Rétablir" });
  await expect(undo).toHaveAttribute("title", "Annuler\u00a0: ajout du compte Courant");
  await expect(redo).toBeDisabled();
  await expect(redo).toHaveAttribute("title", "Rien à rétablir");

  const line = page.getByRole("group", { name: "Ajouter une opération" });
  await line.getByRole("combobox", { name: "Libellé / Tiers" }).fill("Carrefour");
  await line.getByRole("textbox", { name: "Montant" }).fill("42,10");
  await line.getByRole("textbox", { name: "Montant" }).press("Enter");
  const rows = page.locator(".operations-list [data-operation-id]");
  await expect(rows).toHaveCount(1);
  await expect.poll(() => labelsInFile(file)).toEqual(["Carrefour"]);
  await expect(undo).toHaveAttribute("title", "Annuler\u00a0: ajout de l’opération CARREFOUR");

  // In a text field, Ctrl+Z belongs to the field.
  await line.getByRole("combobox", { name: "Libellé / Tiers" }).press("Control+z");
  await expect(rows).toHaveCount(1);

  await page.getByRole("heading", { name: "Ajouter une opération" }).click();
  await page.keyboard.press("Control+z");
  await expect(rows).toHaveCount(0);
  await expect.poll(() => labelsInFile(file)).toEqual([]);
  await expect(redo).toHaveAttribute("title", "Rétablir\u00a0: ajout de l’opération CARREFOUR");

  await page.keyboard.press("Control+Shift+z");
  await expect(rows).toHaveCount(1);
  await expect(rows.first()).toContainText("CARREFOUR");
  await expect.poll(() => labelsInFile(file)).toEqual(["Carrefour"]);

  // The buttons do the same; a command that changes nothing adds no step.
  await undo.click();
  await expect(rows).toHaveCount(0);
  await redo.click();
  await expect(rows).toHaveCount(1);
  const answer = await command(request, calepa, "deleteOperations", { ids: ["none"] });
  expect(answer).toMatchObject({ changed: false });
  await expect(undo).toHaveAttribute("title", "Annuler\u00a0: ajout de l’opération CARREFOUR");
  await expect(redo).toBeDisabled();
});
