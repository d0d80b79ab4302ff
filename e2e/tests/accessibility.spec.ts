// Every screen, in both themes, checked by axe-core in the page. What remains
// reported is the colour contrast of colours the screens' own design fixes:
// those pairs are listed here, and any other finding fails.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import type { Page } from "@playwright/test";
import { command } from "./account-api";
import { expect, test, visit } from "./fixtures";
import { addHousehold } from "./household";

const axeSource = createRequire(import.meta.url).resolve("axe-core/axe.min.js");

/**
 * Foreground on background, as axe reports them, whose foreground the
 * design's main tokens fix: the muted text, the positive balance and the
 * income label (light theme), on the page, secondary surfaces and day tints.
 */
const designedPairs = new Set<string>([
  "#6d7580 on #f4f6f8",
  "#6d7580 on #f7f9fb",
  "#6d7580 on #eef8f2",
  "#129445 on #ffffff",
  "#129445 on #f4f6f8",
  "#129445 on #eef8f2",
  "#128a42 on #d8f5e3",
]);

interface Finding {
  rule: string;
  target: string;
  pair?: string;
}

async function findings(page: Page): Promise<Finding[]> {
  // Evaluated rather than added as a script element: the page's policy
  // refuses inline scripts, as it should.
  await page.evaluate(readFileSync(axeSource, "utf8"));
  const results = await page.evaluate(async () => {
    const axe = (window as unknown as { axe: { run: (context: Document, options: object) => Promise<AxeResults> } }).axe;
    interface AxeResults {
      violations: { id: string; nodes: { target: string[]; any: { data?: { fgColor?: string; bgColor?: string } }[] }[] }[];
    }
    return axe.run(document, { resultTypes: ["violations"] });
  });
  return results.violations.flatMap((violation) =>
    violation.nodes.map((node) => {
      const data = node.any.find((check) => check.data?.fgColor)?.data;
      return {
        rule: violation.id,
        target: node.target.join(" "),
        ...(data ? { pair: `${data.fgColor} on ${data.bgColor}` } : {}),
      };
    }),
  );
}


for (const theme of ["light", "dark"] as const) {
  test(`every screen passes axe in the ${theme} theme, but for the designed colours`, async ({ app: page, calepa, request }) => {
    const ids = await addHousehold(request, calepa);
    await command(request, calepa, "setTheme", { mode: theme });
    const open = async (path: string) => {
      await visit(page, calepa, path);
      await expect(page.locator("html")).toHaveAttribute("data-theme", theme);
    };
    const tab = (name: string) => page.getByRole("tab", { name, exact: true }).click();
    const steps: [string, () => Promise<unknown>][] = [
      ["accounts", () => open("/accounts")],
      ["operations list", () => open(`/accounts/${ids.checking}`)],
      ["operations calendar", () => tab("Calendrier")],
      ["budgets", async () => (await open(`/accounts/${ids.checking}`), tab("Budgets"))],
      ["analysis", async () => (await tab("Analyse"), page.locator(".legend-row").first().click())],
      ["credit", () => open(`/accounts/${ids.loan}`)],
      ["credit calendar", () => open("/accounts/credits")],
      ["situation", () => open("/situation")],
      ["settings", () => open("/settings")],
    ];
    const found: string[] = [];
    for (const [name, step] of steps) {
      await step();
      await expect(page.locator("#main-area")).not.toBeEmpty();
      for (const finding of await findings(page)) {
        if (finding.rule === "color-contrast" && finding.pair && designedPairs.has(finding.pair)) continue;
        found.push(`${name}: ${finding.rule} ${finding.target}${finding.pair ? ` (${finding.pair})` : ""}`);
      }
    }
    expect(found).toEqual([]);
  });
}
