import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "./fixtures";

const ceilingsData = join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "tests", "data", "ceilings");
const nb = (text: string) => text.replace(/ /g, "\u00a0");

/** The local HTTPS server that stands in for the official page, in the given mode. */
async function startPageServer(mode: string): Promise<{ child: ChildProcess; port: number; folder: string }> {
  const folder = mkdtempSync(join(tmpdir(), "calepa-ceilings-"));
  const portFile = join(folder, "port");
  const child = spawn(
    "python3",
    [
      join(ceilingsData, "serve.py"),
      "--cert",
      join(ceilingsData, "server.pem"),
      "--key",
      join(ceilingsData, "server.key"),
      "--mode",
      mode,
      "--port-file",
      portFile,
    ],
    { stdio: "ignore" },
  );
  for (let waited = 0; waited < 10_000; waited += 50) {
    if (existsSync(portFile)) return { child, port: Number(readFileSync(portFile, "utf8")), folder };
    await new Promise((done) => setTimeout(done, 50));
  }
  child.kill();
  throw new Error("the page server did not start");
}

let server: { child: ChildProcess; port: number; folder: string } | null = null;

// The program reaches the local server only as a test harness, with the
// product's address and every certificate check kept.
test.beforeAll(async () => {
  server = await startPageServer(`page:${join(ceilingsData, "official.html")}`);
  process.env["CALEPA_TEST_AUTOMATION"] = "1";
  process.env["CALEPA_TEST_CEILINGS_SERVER"] = `127.0.0.1:${server.port}`;
  process.env["CALEPA_TEST_CEILINGS_CA"] = join(ceilingsData, "ca.pem");
});

test.afterAll(() => {
  delete process.env["CALEPA_TEST_CEILINGS_SERVER"];
  delete process.env["CALEPA_TEST_CEILINGS_CA"];
  delete process.env["CALEPA_TEST_AUTOMATION"];
  server?.child.kill();
  if (server) rmSync(server.folder, { recursive: true, force: true });
});

test("the savings fields: the ceiling line follows the contract type before saving, and the card's bar", async ({
  app: page,
}) => {
  await page.getByRole("button", { name: "Ajouter un compte" }).click();
  const dialog = page.getByRole("form", { name: "Ajouter un compte" });
  await dialog.getByLabel("Nom du compte").fill("Livret de Léa");
  await dialog.getByLabel("Type de compte").selectOption({ label: "Épargne" });
  await dialog.getByLabel("Banque").selectOption({ label: "LCL" });
  const contract = dialog.getByLabel("Type de contrat");
  await expect(contract).toHaveValue("");
  await expect(dialog.getByText("Plafond", { exact: true })).toBeHidden();
  await contract.selectOption({ label: "Livret A" });
  await expect(dialog.locator(".savings-ceiling-line")).toHaveText(nb("Plafond22 950,00 €"));
  await contract.selectOption({ label: "Autre" });
  await expect(dialog.locator(".savings-ceiling-line")).toBeHidden();
  await contract.selectOption({ label: "Livret A" });
  await dialog.getByLabel("Numéro du contrat").fill("LA-42");
  await dialog.getByLabel("Solde de début").fill("11475");
  const rate = dialog.getByLabel("Taux d’intérêt");
  await rate.fill("3,5555");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Le taux d’intérêt n’est pas valide.");
  await rate.fill("3");
  await rate.blur();
  await expect(rate).toHaveValue("3,00");
  await dialog.getByRole("button", { name: "Enregistrer" }).click();

  const card = page.locator(".account-card", { hasText: "Livret de Léa" });
  await expect(card).toContainText("n° LA-42");
  await expect(card.getByRole("progressbar")).toHaveAttribute("aria-valuenow", "50");
  // The search finds the book by its contract number.
  await page.getByRole("searchbox").fill("la-42");
  await expect(card).toBeVisible();
});

test("the ceilings card: a typed ceiling, then the refresh from the official page", async ({ app: page }) => {
  await page.getByRole("link", { name: "Paramètres" }).click();
  const card = page.locator(".ceilings-card");
  await expect(card.getByRole("heading", { name: "Plafonds d’épargne" })).toBeVisible();
  await expect(card).toContainText("Valeurs d’origine du 1er août 2026.");
  const livretA = card.getByLabel("Livret A");
  await expect(livretA).toHaveValue(nb("22 950,00"));
  // A regulated ceiling cannot be emptied; another one can be set and removed.
  await livretA.fill("0");
  await livretA.blur();
  await expect(livretA).toHaveValue(nb("22 950,00"));
  const ldds = card.getByLabel("LDDS");
  await ldds.fill("25000");
  await ldds.blur();
  await expect(ldds).toHaveValue(nb("25 000,00"));

  await card.getByRole("button", { name: "Actualiser" }).click();
  const today = new Date();
  const date = `${String(today.getDate()).padStart(2, "0")}/${String(today.getMonth() + 1).padStart(2, "0")}/${today.getFullYear()}`;
  await expect(card).toContainText(`Actualisé le ${date}.`);
  await expect(livretA).toHaveValue(nb("23 000,00"));
  await expect(ldds).toHaveValue(nb("12 500,00"));
  await expect(card.getByRole("alert")).toBeHidden();
});
