// How the screens lay themselves out in wide and narrow windows: what is
// pinned stays in view above the bottom bar, nothing is cut without a way to
// read it, and only the main area scrolls.
import type { Page } from "@playwright/test";
import { addAccount, addOperation, command, monthDate, runningLoan } from "./account-api";
import { expect, test, visit } from "./fixtures";
import { addHousehold } from "./household";

type Box = { x: number; y: number; width: number; height: number };
const box = async (page: Page, selector: string): Promise<Box> => (await page.locator(selector).first().boundingBox())!;
const navTop = async (page: Page) => (await page.getByRole("navigation").boundingBox())!.y;

const longLoan = { ...runningLoan("200 000", "300"), startDate: "2015-01-10", annualRate: "2" };

for (const width of [1280, 820]) {
  test(`the credit calendar centres the current year beside the names, ${width} pixels wide`, async ({ app: page, calepa, request }) => {
    await page.setViewportSize({ width, height: 800 });
    await addAccount(request, calepa, { name: "Prêt immobilier", accountType: "credit", credit: longLoan });
    await visit(page, calepa, "/accounts/credits");
    const year = String(new Date().getFullYear());
    const header = await box(page, `[data-header-year="${year}"]`);
    const names = await box(page, ".credit-calendar-corner");
    const area = await box(page, ".credit-calendar-scroll");
    const visibleCentre = (names.x + names.width + area.x + area.width) / 2;
    expect(Math.abs(header.x + header.width / 2 - visibleCentre)).toBeLessThanOrEqual(2);
  });
}

test("at 820 pixels the credit's TOTAL line and the calendar's footer stay above the bottom bar, and the summary is whole", async ({
  app: page,
  calepa,
  request,
}) => {
  await page.setViewportSize({ width: 820, height: 800 });
  const loan = await addAccount(request, calepa, { name: "Prêt immobilier", accountType: "credit", credit: longLoan });
  for (let rank = 1; rank <= 18; rank++) {
    await addAccount(request, calepa, { name: `Prêt ${rank}`, accountType: "credit", credit: runningLoan("12 000", "48") });
  }

  await visit(page, calepa, `/accounts/${loan}`);
  // Scrolled once the schedule is drawn: before, the page is too short to
  // scroll past the facts.
  await expect(page.locator(".credit-schedule tfoot th").first()).toBeAttached();
  await page.locator("#main-area").evaluate((main) => main.scrollTo(0, 1200));
  const summary = page.locator(".credit-summary");
  await expect(summary).toBeVisible();
  const total = page.locator(".credit-schedule tfoot th").filter({ visible: true }).first();
  await expect(total).toBeInViewport();
  const bar = await navTop(page);
  expect((await total.boundingBox())!.y + (await total.boundingBox())!.height).toBeLessThanOrEqual(bar + 1);
  // Every fact of the summary is inside it, none cut at its right edge.
  const edges = await summary.evaluate((line) => ({
    right: line.getBoundingClientRect().right,
    items: [...line.querySelectorAll(".credit-summary-item")].map((item) => item.getBoundingClientRect().right),
  }));
  for (const right of edges.items) expect(right).toBeLessThanOrEqual(edges.right);
  // The table's pinned header sits right under the summary, however tall it is.
  const head = (await page.locator(".credit-schedule thead th").filter({ visible: true }).first().boundingBox())!;
  const line = (await summary.boundingBox())!;
  expect(Math.abs(head.y - (line.y + line.height))).toBeLessThanOrEqual(1);

  await visit(page, calepa, "/accounts/credits");
  await page.getByRole("button", { name: /^Prêt 1 \d{4}$/ }).first().focus();
  const footer = page.locator(".credit-calendar-footer");
  await expect(footer).toBeVisible();
  const pinned = (await footer.boundingBox())!;
  expect(pinned.y + pinned.height).toBeLessThanOrEqual((await navTop(page)) + 1);
  expect(pinned.y).toBeGreaterThan(0);
});

for (const [width, margin] of [
  [1280, 80],
  [820, 96],
] as const) {
  test(`pages keep their bottom margin of ${margin} pixels and never scroll themselves, ${width} pixels wide`, async ({
    app: page,
    calepa,
    request,
  }) => {
    await page.setViewportSize({ width, height: 800 });
    const { checking } = await addHousehold(request, calepa);
    for (const path of [`/accounts/${checking}`, "/settings", "/situation"]) {
      await visit(page, calepa, path);
      await expect(page.locator(".page")).toHaveCSS("padding-bottom", `${margin}px`);
      const scrolled = await page.evaluate(() => {
        window.scrollTo(0, 400);
        document.getElementById("main-area")?.closest(".app-shell")?.scrollIntoView();
        return { page: document.scrollingElement?.scrollTop ?? 0, overflow: document.documentElement.scrollHeight - innerHeight };
      });
      expect(scrolled, path).toEqual({ page: 0, overflow: 0 });
    }
  });
}

test("cut texts end with an ellipsis and carry the whole text; labels and totals stay inside their places", async ({
  app: page,
  calepa,
  request,
}) => {
  const { checking } = await addHousehold(request, calepa);
  const long = "Salaire de Paul avec la prime annuelle et l’intéressement de l’entreprise";
  await command(request, calepa, "saveIncome", { id: "", label: long, amount: "100", months: "12", role: "salary", rentCushion: false });
  await addOperation(request, calepa, checking, { date: monthDate(-4, 10), label: "Courses", type: "expense", amount: 153034, categoryId: "hyper-supermarches" });

  await visit(page, calepa, "/situation");
  await expect(page.locator(".situation-text", { hasText: long })).toHaveAttribute("title", long);

  await visit(page, calepa, `/accounts/${checking}`);
  // The tab row scrolls sideways only: no vertical scroll bar.
  expect(await page.getByRole("tablist").first().evaluate((row) => row.scrollHeight - row.clientHeight)).toBe(0);
  await page.getByRole("tab", { name: "Budgets", exact: true }).click();
  const recurring = page.getByRole("table", { name: "Opérations récurrentes" });
  await expect(recurring.locator("td", { hasText: "Virement interne" })).toHaveAttribute("title", "Virement interne Compte joint Marie et Paul");
  const budgets = page.getByRole("table", { name: "Budgets" });
  await expect(budgets.locator("td.plan-text").first()).toHaveAttribute("title", /^Budget Hyper\/Supermarché/);
  const cells = await recurring.locator("td.plan-text").evaluateAll((tds) =>
    tds.map((td) => ({ cell: td.getBoundingClientRect().right, content: td.querySelector(".category-label")?.getBoundingClientRect().right ?? 0 })),
  );
  for (const { cell, content } of cells) expect(content).toBeLessThanOrEqual(cell);

  await page.getByRole("tab", { name: "Analyse" }).click();
  await page.getByRole("button", { name: "Mois précédent" }).click();
  await page.getByRole("button", { name: "Mois précédent" }).click();
  await page.getByRole("button", { name: "Mois précédent" }).click();
  await page.getByRole("button", { name: "Mois précédent" }).click();
  // The month's total stays inside the ring's hole (110 pixels across).
  const ring = page.locator(".category-donut").last();
  await expect(ring).toContainText("1 530,34");
  const hole = (await ring.boundingBox())!;
  const figure = (await ring.locator(".donut-total > *").boundingBox())!;
  expect(figure.width).toBeLessThanOrEqual(110);
  expect(Math.abs(figure.x + figure.width / 2 - (hole.x + hole.width / 2))).toBeLessThanOrEqual(1);

  // The twelve months' labels each stay inside their column, clear of the strip's scroll bar.
  await page.locator(".legend-row").last().click();
  await expect(page.locator(".month-bar-column")).toHaveCount(12);
  const labels = await page.locator(".month-bar-column").evaluateAll((columns) =>
    columns.map((column) => {
      const label = column.querySelector(".month-bar-label")!;
      const strip = column.closest(".month-bars")!;
      return {
        inside: label.scrollWidth <= column.clientWidth && label.getBoundingClientRect().width <= column.clientWidth,
        clear: label.getBoundingClientRect().bottom <= strip.getBoundingClientRect().top + strip.clientHeight - 12,
      };
    }),
  );
  expect(labels).toHaveLength(12);
  for (const label of labels) expect(label).toEqual({ inside: true, clear: true });
});
