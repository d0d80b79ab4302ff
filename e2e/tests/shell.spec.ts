import { expect, test, visit, browserOnly } from "./fixtures";

const noToken = browserOnly("the window's page is served by the program's own scheme, which asks for no token");

const navNames = ["Comptes", "Situation", "Paramètres"];

test("first start shows the accounts list with the navigation", async ({ app: page, calepa }) => {
  await expect(page).toHaveURL(`${calepa.origin}/accounts`);
  await expect(page).toHaveTitle("Calepa");
  await expect(page.getByRole("heading", { level: 1, name: "Tous mes comptes" })).toBeVisible();
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();

  const links = page.getByRole("navigation").getByRole("link");
  await expect(links).toHaveText(navNames);
  await expect(page.getByRole("link", { name: "Comptes" })).toHaveAttribute("aria-current", "page");
  await expect(page.locator('[aria-current="page"]')).toHaveCount(1);

  // The token left the address but stays with the tab: a reload still works.
  expect(await page.evaluate(() => window.location.hash)).toBe("");
  await page.reload();
  await expect(page.getByRole("heading", { level: 1, name: "Tous mes comptes" })).toBeVisible();
});

test("the API refuses requests without the right token", noToken, async ({ calepa, request }) => {
  expect((await request.get(`${calepa.origin}/api/boot`)).status()).toBe(403);
  const wrong = await request.get(`${calepa.origin}/api/boot`, { headers: { "X-Calepa-Token": "not-the-token" } });
  expect(wrong.status()).toBe(403);
  const refused = await request.post(`${calepa.origin}/api/commands/setTheme`, { data: { mode: "dark" } });
  expect(refused.status()).toBe(403);
  const boot = await request.get(`${calepa.origin}/api/boot`, { headers: { "X-Calepa-Token": calepa.token } });
  expect(boot.status()).toBe(200);
  // The refused command changed nothing.
  expect((await boot.json()).themeMode).toBe("system");
});

const redirects: [from: string, to: string][] = [
  ["/", "/accounts"],
  ["/budgets", "/accounts"],
  ["/categories", "/settings#categories"],
  ["/nowhere", "/accounts"],
  ["/accounts/credits/more", "/accounts"],
];

for (const [from, to] of redirects) {
  test(`${from} is replaced by ${to}`, async ({ app: page, calepa }) => {
    await visit(page, calepa, from);
    await expect(page).toHaveURL(calepa.origin + to);
    // The redirected address took the place of the old one in the history.
    await page.goBack();
    await expect(page).toHaveURL(`${calepa.origin}/accounts`);
  });
}

const activeItems: [path: string, active: string, heading: string | null][] = [
  ["/accounts", "Comptes", "Tous mes comptes"],
  ["/accounts/credits", "Comptes", "Calendrier des crédits"],
  ["/accounts/3f1c2b9e-0000-4000-8000-000000000000", "Comptes", null],
  ["/situation", "Situation", "Situation financière"],
  ["/settings", "Paramètres", "Paramètres"],
  ["/settings#categories", "Paramètres", "Paramètres"],
];

for (const [path, active, heading] of activeItems) {
  test(`on ${path} the item ${active} is active`, async ({ app: page, calepa }) => {
    await visit(page, calepa, path);
    await expect(page).toHaveURL(calepa.origin + path);
    const current = page.locator('nav [aria-current="page"]');
    await expect(current).toHaveCount(1);
    await expect(current).toHaveText(active);
    if (heading) await expect(page.getByRole("heading", { level: 1, name: heading })).toBeVisible();
  });
}

test("an unknown account shows the empty state with a way back", async ({ app: page, calepa }) => {
  await visit(page, calepa, "/accounts/no-such-account");
  await expect(page.getByRole("heading", { name: "Aucun compte" })).toBeVisible();
  await page.getByRole("main").getByRole("link", { name: "Comptes" }).click();
  await expect(page).toHaveURL(`${calepa.origin}/accounts`);
});

test("the navigation moves between screens in the history", async ({ app: page, calepa }) => {
  await page.getByRole("link", { name: "Situation" }).click();
  await expect(page).toHaveURL(`${calepa.origin}/situation`);
  await expect(page.getByRole("link", { name: "Situation" })).toHaveAttribute("aria-current", "page");
  await page.getByRole("link", { name: "Paramètres" }).click();
  await expect(page.getByRole("heading", { level: 1, name: "Paramètres" })).toBeVisible();
  await page.goBack();
  await expect(page).toHaveURL(`${calepa.origin}/situation`);
  await expect(page.getByRole("heading", { level: 1, name: "Situation financière" })).toBeVisible();
  await expect(page.getByRole("link", { name: "Comptes" })).not.toHaveAttribute("aria-current", "page");
});

test("leaving the categories anchor replaces the address and shows the title", async ({ app: page, calepa }) => {
  await visit(page, calepa, "/categories");
  await expect(page).toHaveURL(`${calepa.origin}/settings#categories`);
  await page.getByRole("link", { name: "Paramètres" }).click();
  await expect(page).toHaveURL(`${calepa.origin}/settings`);
  await expect(page.getByRole("heading", { level: 1, name: "Paramètres" })).toBeFocused();
  // The anchored entry was replaced: going back leaves the settings screen.
  await page.goBack();
  await expect(page).toHaveURL(`${calepa.origin}/accounts`);
});

test("a window 860 pixels wide or less shows the bottom bar", async ({ app: page }) => {
  const nav = page.getByRole("navigation");
  await page.setViewportSize({ width: 860, height: 700 });
  await expect.poll(async () => (await nav.boundingBox())?.y).toBeGreaterThan(600);
  let box = (await nav.boundingBox())!;
  expect(box.width).toBe(860);
  expect(box.y + box.height).toBeCloseTo(700, 0);
  await expect(page.getByRole("link", { name: "Comptes" })).toHaveAttribute("aria-current", "page");

  await page.setViewportSize({ width: 861, height: 700 });
  await expect.poll(async () => (await nav.boundingBox())?.width).toBe(96);
  box = (await nav.boundingBox())!;
  expect(box.x).toBe(0);
  expect(box.y).toBe(0);
  expect(box.height).toBe(700);
});
