import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "@playwright/test";
import { expect, makeReadOnly, test, visit, type Calepa, browserOnly } from "./fixtures";

const pageDialogs = browserOnly("the window's file dialogs are GTK's own, which the page's dialog API does not answer");

const linkedLine = "Les modifications sont écrites dans ce fichier.";
const promptLine = "Choisissez un fichier pour enregistrer vos données.";
const invalidNotice = "Ce fichier n’est pas un fichier Calepa valide.";
const failedNotice = "Le fichier n’a pas pu être enregistré.";

// A document holding one account, so that opening over it asks first.
const documentWithAccount = {
  version: 7,
  accounts: [
    {
      id: "5b0e7f4e-3c43-4a4e-9a55-1d2f3a4b5c6d",
      name: "Compte joint",
      bankId: "bnp-paribas",
      accountType: "checking",
      initialBalance: 125000,
      includeInTotal: true,
      createdAt: "2026-01-05T09:00:00.000Z",
      updatedAt: "2026-01-05T09:00:00.000Z",
    },
  ],
};

async function openSettings(page: Page, calepa: Calepa) {
  await visit(page, calepa, "/settings");
  await expect(page.getByRole("heading", { name: "Enregistrement de vos données" })).toBeVisible();
}

function fileDialog(page: Page) {
  return page.getByRole("dialog");
}

/** Answers the page-drawn file dialog with a path. */
async function choosePath(page: Page, path: string) {
  const dialog = fileDialog(page);
  await expect(dialog).toBeVisible();
  await dialog.getByRole("textbox").fill(path);
  await dialog.getByRole("button", { name: /Ouvrir|Enregistrer/ }).click();
  await expect(dialog).toBeHidden();
}

/** The same for a file that exists, whose replacement the page asks to confirm. */
async function chooseExistingPath(page: Page, path: string) {
  const dialog = fileDialog(page).first();
  await dialog.getByRole("textbox").fill(path);
  await dialog.getByRole("button", { name: /Enregistrer/ }).click();
  await page.getByRole("dialog", { name: "Remplacer le fichier existant ?" }).getByRole("button", { name: "Confirmer" }).click();
  await expect(fileDialog(page)).toHaveCount(0);
}

function nameField(page: Page) {
  return page.getByRole("textbox", { name: "Nom du fichier" });
}

test("save as links the file, then save writes to it", pageDialogs, async ({ app: page, calepa }) => {
  await openSettings(page, calepa);
  await expect(page.getByText(promptLine)).toBeVisible();
  await expect(nameField(page)).toHaveValue("Calepa");

  await nameField(page).fill("Foyer");
  await page.getByRole("button", { name: "Enregistrer sous" }).click();
  const dialog = fileDialog(page);
  await expect(dialog).toBeVisible();
  // The proposed name is the field's text with the extension.
  await expect(dialog.getByRole("textbox")).toHaveValue(/Foyer\.calepa$/);
  const target = join(calepa.files, "Foyer.calepa");
  await choosePath(page, target);

  await expect(page.getByText(linkedLine)).toBeVisible();
  await expect(page.getByText("Foyer.calepa", { exact: true })).toBeVisible();
  await expect(nameField(page)).toHaveValue("Foyer");
  await expect(page.getByRole("alert")).toHaveCount(0);
  expect(existsSync(target)).toBe(true);
  const saved = JSON.parse(readFileSync(target, "utf8"));
  expect(saved.version).toBe(7);
  expect(Array.isArray(saved.accounts)).toBe(true);

  // With a linked file, "Enregistrer" writes to it without a dialog.
  writeFileSync(target, "overwritten");
  await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
  await expect.poll(() => readFileSync(target, "utf8")).toContain('"version": 7');
  await expect(fileDialog(page)).toHaveCount(0);
  await expect(page.getByText(linkedLine)).toBeVisible();
});

test("save as onto an existing file asks before replacing it", pageDialogs, async ({ app: page, calepa }) => {
  const notes = join(calepa.files, "notes.txt");
  writeFileSync(notes, "mes notes");
  await openSettings(page, calepa);
  await page.getByRole("button", { name: "Enregistrer sous" }).click();
  const dialog = fileDialog(page);
  await dialog.getByRole("textbox").fill(notes);
  await dialog.getByRole("button", { name: /Enregistrer/ }).click();
  const question = page.getByRole("dialog", { name: "Remplacer le fichier existant ?" });
  await expect(question).toBeVisible();
  await expect(question).toContainText("Le fichier « notes.txt » existe déjà.");

  // "Annuler" goes back to the path, and the file is untouched.
  await question.getByRole("button", { name: "Annuler" }).click();
  await expect(dialog.getByRole("textbox")).toHaveValue(notes);
  expect(readFileSync(notes, "utf8")).toBe("mes notes");

  await dialog.getByRole("button", { name: /Enregistrer/ }).click();
  await question.getByRole("button", { name: "Confirmer" }).click();
  await expect(page.getByText(linkedLine)).toBeVisible();
  expect(JSON.parse(readFileSync(notes, "utf8")).version).toBe(7);
});

test("save without a linked file asks where, proposing the typed name", pageDialogs, async ({ app: page, calepa }) => {
  await openSettings(page, calepa);
  await nameField(page).fill("export.JSON");
  await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
  const dialog = fileDialog(page);
  await expect(dialog.getByRole("textbox")).toHaveValue(/export\.JSON$/);
  await choosePath(page, join(calepa.files, "export.JSON"));
  await expect(page.getByText(linkedLine)).toBeVisible();
  await expect(nameField(page)).toHaveValue("export");
  expect(existsSync(join(calepa.files, "export.JSON"))).toBe(true);
});

test("opening a file replaces the document, asking first when it has content", pageDialogs, async ({ app: page, calepa }) => {
  const withAccount = join(calepa.files, "Comptes 2026.calepa");
  writeFileSync(withAccount, JSON.stringify(documentWithAccount, null, 2) + "\n");
  await openSettings(page, calepa);

  // An empty document is replaced without a question.
  await page.getByRole("button", { name: "Ouvrir" }).click();
  await choosePath(page, withAccount);
  await expect(page.getByText(linkedLine)).toBeVisible();
  await expect(nameField(page)).toHaveValue("Comptes 2026");
  await expect(page.getByText("Comptes 2026.calepa", { exact: true })).toBeVisible();

  // Now the document holds an account: "Ouvrir" asks for confirmation.
  await page.getByRole("button", { name: "Ouvrir" }).click();
  const confirm = page.getByRole("dialog", { name: "Ouvrir un fichier" });
  await expect(confirm).toBeVisible();
  await expect(confirm.getByText("Les données affichées seront remplacées par celles du fichier.")).toBeVisible();
  // Escape does nothing in a confirmation; "Annuler" closes it.
  await page.keyboard.press("Escape");
  await expect(confirm).toBeVisible();
  await confirm.getByRole("button", { name: "Annuler" }).click();
  await expect(page.getByRole("dialog")).toHaveCount(0);

  await page.getByRole("button", { name: "Ouvrir" }).click();
  await page.getByRole("dialog", { name: "Ouvrir un fichier" }).getByRole("button", { name: "Confirmer" }).click();
  const other = join(calepa.files, "Autre.calepa");
  writeFileSync(other, JSON.stringify({ version: 7, accounts: [] }) + "\n");
  await choosePath(page, other);
  await expect(nameField(page)).toHaveValue("Autre");
});

test("cancelling the open dialog changes nothing", pageDialogs, async ({ app: page, calepa }) => {
  await openSettings(page, calepa);
  await nameField(page).fill("Brouillon");
  await page.getByRole("button", { name: "Ouvrir" }).click();
  const dialog = fileDialog(page);
  await expect(dialog).toBeVisible();
  // The buttons are disabled while the action runs.
  await expect(nameField(page)).toBeDisabled();
  await dialog.getByRole("button", { name: "Annuler" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(nameField(page)).toBeEnabled();
  await expect(nameField(page)).toHaveValue("Brouillon");
  await expect(page.getByText(promptLine)).toBeVisible();
  await expect(page.getByRole("alert")).toHaveCount(0);
});

test("Escape closes the file dialog and the focus returns to its button", pageDialogs, async ({ app: page, calepa }) => {
  await openSettings(page, calepa);
  const open = page.getByRole("button", { name: "Ouvrir" });
  await open.focus();
  await page.keyboard.press("Enter");
  await expect(fileDialog(page)).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(fileDialog(page)).toHaveCount(0);
  await expect(open).toBeEnabled();
  await expect(page.getByRole("alert")).toHaveCount(0);
});

test("an invalid file is refused with a notice and leaves the document", pageDialogs, async ({ app: page, calepa }) => {
  const cases: [name: string, text: string][] = [
    ["texte.calepa", "ceci n’est pas du JSON"],
    ["liste.calepa", "[]"],
    ["version-texte.calepa", '{"version":"7","accounts":[]}'],
  ];
  await openSettings(page, calepa);
  for (const [name, text] of cases) {
    const path = join(calepa.files, name);
    writeFileSync(path, text);
    await page.getByRole("button", { name: "Ouvrir" }).click();
    await choosePath(page, path);
    await expect(page.getByRole("alert")).toHaveText(invalidNotice);
    await expect(page.getByText(promptLine)).toBeVisible();
    await expect(nameField(page)).toHaveValue("Calepa");
  }
});

test("a file that cannot be written is unlinked, and saving there again fails", pageDialogs, async ({ app: page, calepa }) => {
  const folder = join(calepa.files, "locked");
  const target = join(folder, "Foyer.calepa");
  mkdirSync(folder);
  await openSettings(page, calepa);
  await page.getByRole("button", { name: "Enregistrer sous" }).click();
  await choosePath(page, target);
  await expect(page.getByText(linkedLine)).toBeVisible();
  const before = readFileSync(target, "utf8");

  const undo = makeReadOnly(folder, target);
  try {
    // The linked file refuses the write: the file is unlinked and the save
    // continues as "Enregistrer sous", here to the same place, which fails.
    await page.getByRole("button", { name: "Enregistrer", exact: true }).click();
    await chooseExistingPath(page, target);
    await expect(page.getByRole("alert")).toHaveText(failedNotice);
    await expect(page.getByText(promptLine)).toBeVisible();
    expect(readFileSync(target, "utf8")).toBe(before);
  } finally {
    undo();
  }

  // A later save elsewhere succeeds and clears the notice.
  await page.getByRole("button", { name: "Enregistrer sous" }).click();
  await choosePath(page, join(calepa.files, "Foyer.calepa"));
  await expect(page.getByText(linkedLine)).toBeVisible();
  await expect(page.getByRole("alert")).toHaveCount(0);
});
