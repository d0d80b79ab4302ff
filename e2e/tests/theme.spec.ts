import type { Page } from "@playwright/test";
import { expect, test, visit, browserOnly } from "./fixtures";

const noColourPreference = browserOnly("the desktop's colour preference cannot be emulated in the window");
const noRoutes = browserOnly("WebDriver cannot intercept the page's requests");

async function theme(page: Page) {
  return page.evaluate(() => ({
    theme: document.documentElement.dataset["theme"],
    mode: document.documentElement.dataset["themeMode"],
    scheme: document.documentElement.style.colorScheme,
    color: document.querySelector('meta[name="theme-color"]')?.getAttribute("content"),
  }));
}

const light = { theme: "light", scheme: "light", color: "#0a66c2" };
const dark = { theme: "dark", scheme: "dark", color: "#17191d" };

test("the system mode follows the system preference while the page runs", noColourPreference, async ({ app: page, calepa }) => {
  await page.emulateMedia({ colorScheme: "light" });
  expect(await theme(page)).toEqual({ ...light, mode: "system" });
  await page.emulateMedia({ colorScheme: "dark" });
  await expect.poll(() => theme(page)).toEqual({ ...dark, mode: "system" });
  await page.emulateMedia({ colorScheme: "light" });
  await expect.poll(() => theme(page)).toEqual({ ...light, mode: "system" });

  await visit(page, calepa, "/settings");
  const group = page.getByRole("radiogroup", { name: "Apparence" });
  await expect(group.getByRole("radio", { name: "Système" })).toBeChecked();
  await expect(group.getByText("Suit le réglage clair ou sombre de l’appareil.")).toBeVisible();
});

test("a chosen mode applies at once, is kept, and ignores the system", noColourPreference, async ({ app: page, calepa }) => {
  await page.emulateMedia({ colorScheme: "dark" });
  await visit(page, calepa, "/settings");
  const group = page.getByRole("radiogroup", { name: "Apparence" });
  await expect(group.getByRole("radio")).toHaveCount(3);

  await group.getByRole("radio", { name: "Clair" }).check();
  await expect.poll(() => theme(page)).toEqual({ ...light, mode: "light" });
  await page.emulateMedia({ colorScheme: "light" });
  await page.emulateMedia({ colorScheme: "dark" });
  expect(await theme(page)).toEqual({ ...light, mode: "light" });

  await group.getByRole("radio", { name: "Sombre" }).check();
  await expect.poll(() => theme(page)).toEqual({ ...dark, mode: "dark" });

  // The mode is stored by the host and applied before the first paint.
  await expect
    .poll(async () => {
      const boot = await page.request.get(`${calepa.origin}/api/boot`, {
        headers: { "X-Calepa-Token": calepa.token },
      });
      return (await boot.json()).themeMode;
    })
    .toBe("dark");
  await page.emulateMedia({ colorScheme: "light" });
  await page.reload();
  expect(await theme(page)).toEqual({ ...dark, mode: "dark" });
  await expect(page.getByRole("radiogroup", { name: "Apparence" }).getByRole("radio", { name: "Sombre" })).toBeChecked();

  await page.getByRole("radio", { name: "Système" }).check();
  await expect.poll(() => theme(page)).toEqual({ ...light, mode: "system" });
  await page.emulateMedia({ colorScheme: "dark" });
  await expect.poll(() => theme(page)).toEqual({ ...dark, mode: "system" });
});

test("the page applies the stored theme before its script runs", noRoutes, async ({ calepa, page, request }) => {
  const stored = await request.post(`${calepa.origin}/api/commands/setTheme`, {
    headers: { "X-Calepa-Token": calepa.token },
    data: { mode: "dark" },
  });
  expect(stored.ok()).toBe(true);
  // Without its module script the page shows only what the inline script did.
  await page.route("**/assets/*.js", (route) => route.abort());
  await page.goto(calepa.url);
  await expect.poll(() => theme(page)).toEqual({ ...dark, mode: "dark" });
});
