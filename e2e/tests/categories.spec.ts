// The Catégories card of the settings screen: adding, renaming, moving,
// deactivating and deleting categories, and the pickers that follow.
import type { Page } from "@playwright/test";
import type { CategoriesCardView } from "../../ui/src/screens/settings/categories/api";
import { addAccount, addOperation, localDate, view } from "./account-api";
import { expect, test, visit } from "./fixtures";

const card = (page: Page) => page.locator("#categories");
const row = (page: Page, name: string) =>
  card(page).locator("tbody tr").filter({ has: page.locator(".category-label-name", { hasText: new RegExp(`^${name}$`) }) });
/** The names of the rows under a header, up to the next header row. */
async function rowsUnder(page: Page, header: string): Promise<string[]> {
  return card(page).evaluate((element, title) => {
    const names: string[] = [];
    let inside = false;
    for (const tr of element.querySelectorAll("tbody tr")) {
      if (tr.classList.contains("category-header-row")) {
        inside = tr.textContent?.trim() === title;
        continue;
      }
      if (inside) names.push(tr.querySelector(".category-label-name")?.textContent ?? "");
    }
    return names;
  }, header);
}

test("arriving at #categories focuses the card's title and brings the card into view", async ({ app: page, calepa }) => {
  await visit(page, calepa, "/settings#categories");
  await expect(card(page).getByRole("heading", { name: "Catégories" })).toBeFocused();
  const top = await card(page).evaluate((element) => element.getBoundingClientRect().top);
  expect(top).toBeLessThan(80);
});

test("a category added, renamed, moved, deactivated and deleted; the list and the pickers follow", async ({
  app: page,
  calepa,
  request,
}) => {
  const accountId = await addAccount(request, calepa, { name: "Courant" });
  await visit(page, calepa, "/settings#categories");

  // Added under Alimentation: the last row there, offered to expenses in that group.
  await card(page).getByRole("button", { name: "Ajouter une catégorie" }).click();
  const dialog = page.getByRole("dialog", { name: "Ajouter une catégorie" });
  await expect(dialog.getByRole("textbox", { name: "Nom" })).toBeFocused();
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Le nom est obligatoire.");
  await dialog.getByRole("textbox", { name: "Nom" }).fill("  Boulangerie ");
  await dialog.getByRole("combobox", { name: "En-tête" }).selectOption({ label: "Revenus et rentrées d’argent" });
  await expect(dialog).toContainText("Recette");
  await dialog.getByRole("combobox", { name: "En-tête" }).selectOption({ label: "Alimentation" });
  await expect(dialog).toContainText("Dépense");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog).toHaveCount(0);
  expect((await rowsUnder(page, "Alimentation")).at(-1)).toBe("Boulangerie");
  await expect(row(page, "Boulangerie").locator(".category-type-cell")).toHaveText("Dépense");

  const screen = () => view(request, calepa, "accountScreen", { id: accountId });
  const offered = async (type: "expense" | "income", group: string) =>
    (await screen()).composeCategories[type].find((each) => each.label === group)?.options.map((option) => option.text) ?? [];
  expect((await offered("expense", "Alimentation")).at(-1)).toBe("Boulangerie");

  // Renamed and moved to the income header: its type follows.
  await row(page, "Boulangerie").getByRole("button", { name: "Modifier la catégorie" }).click();
  const edit = page.getByRole("dialog", { name: "Modifier la catégorie" });
  await edit.getByRole("textbox", { name: "Nom" }).fill("Ventes de pain");
  await edit.getByRole("combobox", { name: "En-tête" }).selectOption({ label: "Revenus et rentrées d’argent" });
  await edit.getByRole("button", { name: "Enregistrer" }).click();
  await expect(row(page, "Ventes de pain").locator(".category-type-cell")).toHaveText("Recette");
  expect((await rowsUnder(page, "Revenus et rentrées d’argent")).at(-1)).toBe("Ventes de pain");
  expect(await offered("expense", "Alimentation")).not.toContain("Ventes de pain");
  expect(await offered("income", "Revenus et rentrées d’argent")).toContain("Ventes de pain");

  // Deactivated: no longer offered for new operations; an operation using it keeps it, marked.
  const listed: CategoriesCardView = await view(request, calepa, "categoriesCard", {});
  const breadId = listed.groups.flatMap((group) => group.rows).find((each) => each.name === "Ventes de pain")!.id;
  await addOperation(request, calepa, accountId, { date: localDate(0), label: "Pain", amount: 300, type: "income", categoryId: breadId });
  await row(page, "Ventes de pain").getByRole("switch", { name: "Active" }).click();
  await expect(row(page, "Ventes de pain").getByRole("switch")).toHaveAttribute("aria-checked", "false");
  await expect(row(page, "Ventes de pain")).toHaveClass(/is-inactive/);
  expect(await offered("income", "Revenus et rentrées d’argent")).not.toContain("Ventes de pain");
  const filters = (await screen()).filterCategories.flatMap((group) => group.options.map((option) => option.text));
  expect(filters).toContain("Ventes de pain (Désactivée)");

  // Deleted after confirmation: gone from the card, its operation without category.
  await row(page, "Ventes de pain").getByRole("button", { name: "Supprimer" }).click();
  const confirm = page.getByRole("dialog", { name: "Supprimer" });
  await expect(confirm).toContainText("Supprimer cette catégorie ?");
  await confirm.getByRole("button", { name: "Confirmer" }).click();
  await expect(row(page, "Ventes de pain")).toHaveCount(0);
  // The deletion is one step of the history.
  const undo = page.getByRole("button", { name: "Annuler la dernière modification" });
  await expect(undo).toHaveAttribute("title", "Annuler\u00a0: suppression de la catégorie Ventes de pain");
  await undo.click();
  await expect(row(page, "Ventes de pain")).toHaveCount(1);
});
