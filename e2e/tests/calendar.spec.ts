import type { Locator, Page } from "@playwright/test";
import { addAccount, addOperation, localDate, monthDate, nb, shortDate } from "./account-api";
import { expect, test, visit, type Calepa, browserOnly } from "./fixtures";

const noClock = browserOnly("WebDriver cannot hold the page's clock");
const smallWindow = browserOnly("the window is at least 800 × 600 pixels");

const calendar = (page: Page) => page.locator(".operations-calendar");
const day = (page: Page, date: string) => calendar(page).locator(`[data-date="${date}"]`);
const popover = (page: Page) => page.getByRole("dialog");

async function openCalendar(page: Page, calepa: Calepa, accountId: string): Promise<void> {
  await visit(page, calepa, `/accounts/${accountId}`);
  await page.getByRole("tablist", { name: "Affichage des opérations" }).getByRole("tab", { name: "Calendrier" }).click();
  await expect(calendar(page).getByRole("grid")).toBeVisible();
}

async function nextMonth(page: Page): Promise<void> {
  const title = await calendar(page).locator(".month-title").textContent();
  await calendar(page).getByRole("button", { name: "Mois suivant" }).click();
  await expect(calendar(page).locator(".month-title")).not.toHaveText(title ?? "");
}

/**
 * Stops the page's clock where it stands, so that only runFor moves it: the
 * close delay is then measured in the page's time alone, however slowly the
 * test itself runs. `page.clock.resume()` lets it run again.
 */
async function holdClock(page: Page): Promise<void> {
  // The page's time moves on between reading it and pausing it; a pause in
  // its past is refused, so the pause is taken a little ahead, and taken
  // again should the page have gone past even that.
  for (let attempt = 1; ; attempt++) {
    const now = await page.evaluate(() => Date.now());
    try {
      await page.clock.pauseAt(now + 20);
      return;
    } catch (error) {
      if (attempt === 5) throw error;
    }
  }
}

/** Waits well past the panel's close delay. */
const pastCloseDelay = (page: Page) => page.waitForTimeout(400);

/** Moves the mouse straight onto the page title, outside the calendar, without pressing. */
async function pointAway(page: Page): Promise<void> {
  const box = (await page.getByRole("heading", { level: 1 }).boundingBox())!;
  await page.mouse.move(box.x + 4, box.y + 4);
}

test("days are tinted by their balance, today is marked and later days carry forecasts", async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  await addOperation(request, calepa, id, { date: localDate(0), label: "Salaire", type: "income", amount: 1000 });
  await addOperation(request, calepa, id, { date: monthDate(1, 10), label: "Facture", type: "expense", amount: 1000 });
  await addOperation(request, calepa, id, { date: monthDate(1, 20), label: "Loyer", type: "expense", amount: 4000 });
  await openCalendar(page, calepa, id);

  const grid = calendar(page).getByRole("grid");
  await expect(grid.getByRole("columnheader")).toHaveText(["Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim"]);
  await expect(grid).toHaveAccessibleName(/^\S+ \d{4}$/);
  // One cell per day, the neighbouring months' cells empty.
  const daysInMonth = Number(monthDate(1, 0).slice(8));
  await expect(grid.locator("[data-date]")).toHaveCount(daysInMonth);

  const today = day(page, localDate(0));
  await expect(today).toHaveAttribute("aria-current", "date");
  await expect(today).toHaveClass(/is-positive/);
  await expect(today).not.toHaveClass(/is-future/);
  await expect(today.getByTitle("Solde", { exact: true })).toHaveText(nb("10,00 €"));
  await expect(today.getByRole("button", { name: nb("Salaire 10,00 €") })).toHaveClass(/is-income/);
  await expect(grid.locator("[aria-current]")).toHaveCount(1);

  await nextMonth(page);
  const cases = [
    // A day without operation still shows its balance; 0 counts as positive.
    { date: monthDate(1, 9), balance: "10,00 €", tint: /is-positive/ },
    { date: monthDate(1, 10), balance: "0,00 €", tint: /is-positive/ },
    { date: monthDate(1, 20), balance: "−40,00 €", tint: /is-negative/ },
  ];
  for (const { date, balance, tint } of cases) {
    const cell = day(page, date);
    await expect(cell, date).toHaveClass(tint);
    await expect(cell, date).toHaveClass(/is-future/);
    await expect(cell.getByTitle("Solde prévisionnel"), date).toHaveText(nb(balance));
  }
  await expect(day(page, monthDate(1, 20)).getByRole("button", { name: nb("Loyer −40,00 €") })).toHaveClass(
    /is-expense/,
  );
  await expect(calendar(page).locator("[aria-current]")).toHaveCount(0);
});

test("the pointing filter hides pointed pills and leaves the day balances", async ({ app: page, calepa, request }) => {
  const id = await addAccount(request, calepa, { name: "Courant", initialBalance: "50" });
  const date = monthDate(1, 10);
  await addOperation(request, calepa, id, { date, label: "Pointée", type: "expense", amount: 200, checked: true });
  await addOperation(request, calepa, id, { date, label: "Libre", type: "expense", amount: 300 });
  await openCalendar(page, calepa, id);
  await nextMonth(page);

  const cell = day(page, date);
  await expect(cell.getByRole("button")).toHaveText([nb("−2,00 €"), nb("−3,00 €")]);
  await expect(cell.locator(".calendar-day-balance")).toHaveText(nb("45,00 €"));

  await page.getByRole("button", { name: "Filtrer" }).click();
  await page.getByRole("group", { name: "Filtrer" }).getByRole("combobox", { name: "Pointage" }).selectOption("unchecked");
  await expect(cell.getByRole("button")).toHaveCount(1);
  await expect(cell.getByRole("button", { name: nb("Libre −3,00 €") })).toBeVisible();
  await expect(cell.locator(".calendar-day-balance")).toHaveText(nb("45,00 €"));
  await expect(day(page, monthDate(1, 11)).locator(".calendar-day-balance")).toHaveText(nb("45,00 €"));
});

test.describe("the day panel", () => {
  const date = monthDate(1, 10);
  let courses: Locator;
  let salaire: Locator;
  let loyer: Locator;

  test.beforeEach(async ({ app: page, calepa, request }) => {
    const id = await addAccount(request, calepa, { name: "Courant" });
    await addOperation(request, calepa, id, { date, label: "Courses", type: "expense", amount: 2000 });
    await addOperation(request, calepa, id, { date, label: "Salaire", type: "income", amount: 150000 });
    await addOperation(request, calepa, id, { date: monthDate(1, 12), label: "Loyer", type: "expense", amount: 80000 });
    await openCalendar(page, calepa, id);
    await nextMonth(page);
    courses = page.getByRole("button", { name: nb("Courses −20,00 €") });
    salaire = page.getByRole("button", { name: nb("Salaire 1 500,00 €") });
    loyer = page.getByRole("button", { name: nb("Loyer −800,00 €") });
  });

  test("hovering shows the day; leaving closes it after the delay unless the panel is entered", noClock, async ({
    app: page,
  }) => {
    await page.clock.install();
    await courses.hover();
    const panel = popover(page);
    await expect(panel).toHaveAccessibleName(`Opérations du ${shortDate(date)}`);
    await expect(panel.getByRole("listitem")).toHaveCount(2);
    await expect(panel.locator("[aria-current]")).toContainText("COURSES");
    await expect(panel.locator("[aria-current]")).toContainText("Dépense");
    await expect(panel.locator("[aria-current]")).toContainText(nb("−20,00 €"));

    // Another pill of the same day moves the highlight.
    await salaire.hover();
    await expect(panel.locator("[aria-current]")).toContainText("SALAIRE");
    await expect(panel.locator("[aria-current]")).toContainText("Recette");

    // Out of the day, the panel stays 160 ms.
    await holdClock(page);
    await pointAway(page);
    await page.clock.runFor(150);
    await expect(panel).toBeVisible();
    await page.clock.runFor(20);
    await expect(panel).toBeHidden();
    await page.clock.resume();

    // Entering the panel within the delay keeps it; leaving the panel starts the delay again.
    await courses.hover();
    const box = (await panel.boundingBox())!;
    await holdClock(page);
    await pointAway(page);
    await page.clock.runFor(100);
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.clock.runFor(1000);
    await expect(panel).toBeVisible();
    await pointAway(page);
    await page.clock.runFor(170);
    await expect(panel).toBeHidden();
    await page.clock.resume();

    // Pointing at another pill within the delay cancels it too.
    await courses.hover();
    await expect(panel).toBeVisible();
    await holdClock(page);
    await pointAway(page);
    await page.clock.runFor(100);
    await loyer.hover();
    await expect(panel).toHaveAccessibleName(`Opérations du ${shortDate(monthDate(1, 12))}`);
    await page.clock.runFor(1000);
    await expect(panel).toBeVisible();
    await page.clock.resume();

    // The keyboard focus shows it too.
    await courses.focus();
    await expect(panel).toHaveAccessibleName(`Opérations du ${shortDate(date)}`);
  });

  test("a click pins the panel until Escape, a press outside, a second click or another month", async ({
    app: page,
  }) => {
    const panel = popover(page);
    const closers: [string, () => Promise<void>][] = [
      ["Escape", () => page.keyboard.press("Escape")],
      ["a press outside the calendar", () => page.getByRole("heading", { level: 1 }).click()],
      ["a second click on the pill", () => courses.click()],
      ["another month", () => calendar(page).getByRole("button", { name: "Mois précédent" }).click()],
    ];
    for (const [closer, close] of closers) {
      await courses.click();
      await pointAway(page);
      await pastCloseDelay(page);
      await expect(panel, closer).toBeVisible();
      // Pointing at another day's pill leaves the pinned day.
      await loyer.hover();
      await expect(panel, closer).toHaveAccessibleName(`Opérations du ${shortDate(date)}`);
      await close();
      await expect(panel, closer).toBeHidden();
    }
  });

  test("a press inside the calendar keeps it; an operation the filters drop takes it away", async ({ app: page }) => {
    const panel = popover(page);
    await salaire.click();
    await calendar(page).locator(".calendar-day-head").first().click();
    await expect(panel).toBeVisible();
    await expect(panel.locator("[aria-current]")).toContainText("SALAIRE");

    await page.getByRole("searchbox", { name: "Rechercher des opérations" }).fill("cours");
    await expect(salaire).toHaveCount(0);
    await expect(panel).toBeHidden();
    await page.getByRole("searchbox", { name: "Rechercher des opérations" }).fill("");
    await expect(salaire).toBeVisible();
    await expect(panel).toBeHidden();
  });
});

test("the panel sits under its day inside the window, above it when the window's foot is near", smallWindow, async ({
  app: page,
  calepa,
  request,
}) => {
  // The first Sunday of next month: the grid's right-hand column, in its first row.
  const first = new Date(new Date().getFullYear(), new Date().getMonth() + 1, 1);
  const sunday = monthDate(1, 1 + ((7 - first.getDay()) % 7));
  const id = await addAccount(request, calepa, { name: "Courant" });
  await addOperation(request, calepa, id, { date: sunday, label: "Marché", type: "expense", amount: 1500 });
  await page.setViewportSize({ width: 1280, height: 700 });
  await openCalendar(page, calepa, id);
  await nextMonth(page);
  await page.getByRole("button", { name: nb("Marché −15,00 €") }).click();

  const measure = () =>
    page.evaluate((date) => {
      const cell = document.querySelector(`[data-date="${date}"]`)!.getBoundingClientRect();
      const panel = document.querySelector(".day-popover")!.getBoundingClientRect();
      return { cell, panel, width: window.innerWidth, height: window.innerHeight };
    }, sunday);
  // Pixels between the panel and where it belongs: 6 pixels under its day, or above it.
  const offUnder = async () => {
    const now = await measure();
    return Math.abs(Math.round(now.panel.top - (now.cell.bottom + 6)));
  };
  const offAbove = async () => {
    const now = await measure();
    return Math.abs(Math.round(now.panel.bottom - (now.cell.top - 6)));
  };

  // Below the day, 6 pixels away, moved left to stay 8 pixels inside the window.
  await expect.poll(offUnder).toBe(0);
  let at = await measure();
  expect(at.cell.left + at.panel.width).toBeGreaterThan(at.width - 8);
  expect(at.panel.right).toBeCloseTo(at.width - 8, 0);
  expect(at.panel.width).toBeLessThanOrEqual(320);

  // It follows its day when the page scrolls.
  const before = at.cell.top;
  await page.locator("#main-area").evaluate((main) => main.scrollBy(0, 60));
  await expect.poll(async () => (await measure()).cell.top).toBeLessThan(before - 30);
  // The panel moves on the scroll event, which comes after the scroll itself.
  await expect.poll(offUnder).toBe(0);
  await page.locator("#main-area").evaluate((main) => main.scrollTo(0, 0));

  // A narrow window keeps 88 pixels for the navigation bar: without room below, the panel goes above.
  await page.setViewportSize({ width: 800, height: 900 });
  at = await measure();
  await page.setViewportSize({ width: 800, height: Math.ceil(at.cell.bottom + 6 + at.panel.height + 88 - 4) });
  await expect.poll(offAbove).toBe(0);
  at = await measure();
  expect(at.panel.left).toBeGreaterThanOrEqual(8);
  expect(at.panel.right).toBeLessThanOrEqual(at.width - 8);
  // With room again, it returns under the day.
  await page.setViewportSize({ width: 800, height: Math.ceil(at.cell.bottom + 6 + at.panel.height + 88 + 4) });
  await expect.poll(offUnder).toBe(0);
});

test("the grid scrolls today's cell to the middle, and other months to the far left", smallWindow, async ({
  app: page,
  calepa,
  request,
}) => {
  const id = await addAccount(request, calepa, { name: "Courant" });
  await page.setViewportSize({ width: 600, height: 800 });
  await openCalendar(page, calepa, id);

  const scroll = () =>
    page.evaluate((date) => {
      const scroller = document.querySelector<HTMLElement>(".calendar-scroll")!;
      const frame = scroller.getBoundingClientRect();
      const cell = document.querySelector(`[data-date="${date}"]`)?.getBoundingClientRect();
      return {
        left: scroller.scrollLeft,
        max: scroller.scrollWidth - scroller.clientWidth,
        offCentre: cell ? cell.left + cell.width / 2 - (frame.left + scroller.clientWidth / 2) : null,
      };
    }, localDate(0));

  const centred = async () => {
    const at = await scroll();
    expect(at.max).toBeGreaterThan(0);
    // Centred, unless the scroll stops at one end (today early or late in its week).
    if (at.left > 0 && at.left < at.max) expect(Math.abs(at.offCentre!)).toBeLessThan(1.5);
    else expect(at.left === 0 ? at.offCentre! <= 0 : at.offCentre! >= 0).toBe(true);
  };
  await centred();

  await calendar(page).locator(".calendar-scroll").evaluate((scroller) => (scroller.scrollLeft = 40));
  await nextMonth(page);
  await expect.poll(async () => (await scroll()).left).toBe(0);

  await calendar(page).getByRole("button", { name: "Aujourd’hui" }).click();
  await expect(calendar(page).getByRole("button", { name: "Aujourd’hui" })).toBeDisabled();
  await centred();
});
