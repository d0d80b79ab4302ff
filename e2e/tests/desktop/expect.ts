// Playwright's web-first assertions on the window's locators and page: the
// same expressions that Playwright's server checks, polled in the window.
import { expect as playwrightExpect } from "@playwright/test";
import { WindowLocator, WindowPage } from "./page";

type Text = string | RegExp;
interface TextOptions {
  matchSubstring?: boolean;
  normalizeWhiteSpace?: boolean;
  ignoreCase?: boolean;
}
const textValues = (items: Text[], options: TextOptions = {}) =>
  items.map((item) =>
    typeof item === "string" ? { string: item, ...options } : { regexSource: item.source, regexFlags: item.flags, ...options },
  );

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));
const defaultTimeout = 5_000;

async function poll(
  what: string,
  timeout: number | undefined,
  check: () => Promise<{ matches: boolean; received?: unknown; error?: string }>,
  isNot: boolean,
) {
  const deadline = Date.now() + (timeout ?? defaultTimeout);
  let last: { matches: boolean; received?: unknown; error?: string } = { matches: isNot };
  for (;;) {
    try {
      last = await check();
    } catch (error) {
      last = { matches: isNot, error: String(error) };
    }
    if (last.matches !== isNot && !last.error) return;
    if (Date.now() > deadline) break;
    await sleep(100);
  }
  throw new Error(`${what} failed${last.error ? `: ${last.error}` : ""}\nReceived: ${JSON.stringify(last.received)}`);
}

function locatorMatchers(locator: WindowLocator, isNot: boolean, message?: string) {
  const check = (name: string, expected: unknown, options: Record<string, unknown>, timeout?: number) =>
    poll(
      `${message ? `${message}\n` : ""}expect(${locator.selector}).${isNot ? "not." : ""}${name}(${JSON.stringify(expected) ?? ""})`,
      timeout,
      () => locator.expectOnce({ ...options, isNot }),
      isNot,
    );
  type Timeout = { timeout?: number };
  return {
    toBeVisible: (o: { visible?: boolean } & Timeout = {}) =>
      check("toBeVisible", o.visible, { expression: o.visible === false ? "to.be.hidden" : "to.be.visible" }, o.timeout),
    toBeHidden: (o: Timeout = {}) => check("toBeHidden", undefined, { expression: "to.be.hidden" }, o.timeout),
    toBeEnabled: (o: { enabled?: boolean } & Timeout = {}) =>
      check("toBeEnabled", o.enabled, { expression: o.enabled === false ? "to.be.disabled" : "to.be.enabled" }, o.timeout),
    toBeDisabled: (o: Timeout = {}) => check("toBeDisabled", undefined, { expression: "to.be.disabled" }, o.timeout),
    toBeChecked: (o: { checked?: boolean } & Timeout = {}) =>
      check("toBeChecked", o.checked, { expression: "to.be.checked", expectedValue: { checked: o.checked } }, o.timeout),
    toBeFocused: (o: Timeout = {}) => check("toBeFocused", undefined, { expression: "to.be.focused" }, o.timeout),
    toBeEmpty: (o: Timeout = {}) => check("toBeEmpty", undefined, { expression: "to.be.empty" }, o.timeout),
    toBeEditable: (o: Timeout = {}) => check("toBeEditable", undefined, { expression: "to.be.editable" }, o.timeout),
    toBeAttached: (o: { attached?: boolean } & Timeout = {}) =>
      check("toBeAttached", o.attached, { expression: o.attached === false ? "to.be.detached" : "to.be.attached" }, o.timeout),
    toBeInViewport: (o: { ratio?: number } & Timeout = {}) =>
      check("toBeInViewport", o.ratio, { expression: "to.be.in.viewport", expectedNumber: o.ratio }, o.timeout),
    toHaveCount: (count: number, o: Timeout = {}) =>
      check("toHaveCount", count, { expression: "to.have.count", expectedNumber: count }, o.timeout),
    toHaveText: (expected: Text | Text[], o: { useInnerText?: boolean; ignoreCase?: boolean } & Timeout = {}) =>
      check(
        "toHaveText",
        String(expected),
        Array.isArray(expected)
          ? {
              expression: "to.have.text.array",
              expectedText: textValues(expected, { normalizeWhiteSpace: true, ignoreCase: o.ignoreCase }),
              useInnerText: o.useInnerText,
            }
          : {
              expression: "to.have.text",
              expectedText: textValues([expected], { normalizeWhiteSpace: true, ignoreCase: o.ignoreCase }),
              useInnerText: o.useInnerText,
            },
        o.timeout,
      ),
    toContainText: (expected: Text | Text[], o: { useInnerText?: boolean; ignoreCase?: boolean } & Timeout = {}) =>
      check(
        "toContainText",
        String(expected),
        {
          expression: Array.isArray(expected) ? "to.contain.text.array" : "to.have.text",
          expectedText: textValues(Array.isArray(expected) ? expected : [expected], {
            matchSubstring: true,
            normalizeWhiteSpace: true,
            ignoreCase: o.ignoreCase,
          }),
          useInnerText: o.useInnerText,
        },
        o.timeout,
      ),
    toHaveValue: (expected: Text, o: Timeout = {}) =>
      check("toHaveValue", String(expected), { expression: "to.have.value", expectedText: textValues([expected]) }, o.timeout),
    toHaveAttribute: (name: string, expected?: Text | Timeout, o: { ignoreCase?: boolean } & Timeout = {}) =>
      expected === undefined || (typeof expected === "object" && !(expected instanceof RegExp))
        ? check("toHaveAttribute", name, { expression: "to.have.attribute", expressionArg: name }, (expected as Timeout | undefined)?.timeout)
        : check(
            "toHaveAttribute",
            [name, String(expected)],
            { expression: "to.have.attribute.value", expressionArg: name, expectedText: textValues([expected], { ignoreCase: o.ignoreCase }) },
            o.timeout,
          ),
    toHaveClass: (expected: Text | Text[], o: Timeout = {}) =>
      check(
        "toHaveClass",
        String(expected),
        Array.isArray(expected)
          ? { expression: "to.have.class.array", expectedText: textValues(expected) }
          : { expression: "to.have.class", expectedText: textValues([expected]) },
        o.timeout,
      ),
    toContainClass: (expected: string, o: Timeout = {}) =>
      check("toContainClass", expected, { expression: "to.contain.class", expectedText: textValues([expected]) }, o.timeout),
    toHaveAccessibleName: (expected: Text, o: { ignoreCase?: boolean } & Timeout = {}) =>
      check(
        "toHaveAccessibleName",
        String(expected),
        {
          expression: "to.have.accessible.name",
          expectedText: textValues([expected], { normalizeWhiteSpace: true, ignoreCase: o.ignoreCase }),
        },
        o.timeout,
      ),
    toHaveCSS: (name: string, expected: Text, o: Timeout = {}) =>
      check("toHaveCSS", [name, String(expected)], { expression: "to.have.css", expressionArg: name, expectedText: textValues([expected]) }, o.timeout),
    toHaveId: (expected: Text, o: Timeout = {}) =>
      check("toHaveId", String(expected), { expression: "to.have.id", expectedText: textValues([expected]) }, o.timeout),
    toHaveRole: (expected: string, o: Timeout = {}) =>
      check("toHaveRole", expected, { expression: "to.have.role", expectedText: textValues([expected]) }, o.timeout),
  };
}

function pageMatchers(page: WindowPage, isNot: boolean, message?: string) {
  const matches = (expected: Text, received: string) =>
    typeof expected === "string" ? expected === received : (expected.lastIndex = 0, expected.test(received));
  const check = (name: string, expected: Text, read: () => Promise<string>, timeout?: number) =>
    poll(
      `${message ? `${message}\n` : ""}expect(page).${isNot ? "not." : ""}${name}(${String(expected)})`,
      timeout,
      async () => {
        const received = await read();
        return { matches: matches(expected, received), received };
      },
      isNot,
    );
  return {
    toHaveURL: (expected: Text, o: { timeout?: number } = {}) => check("toHaveURL", expected, () => page.url(), o.timeout),
    toHaveTitle: (expected: Text, o: { timeout?: number } = {}) =>
      check("toHaveTitle", expected, async () => (await page.title()).replace(/\s+/g, " ").trim(), o.timeout),
  };
}

function windowExpect(subject: WindowLocator | WindowPage, message?: string) {
  const make = (isNot: boolean) =>
    subject instanceof WindowLocator ? locatorMatchers(subject, isNot, message) : pageMatchers(subject, isNot, message);
  return { ...make(false), not: make(true) };
}

/**
 * Playwright's `expect`, which hands the window's locators and page to the
 * assertions above; everything else (values, `expect.poll`, `expect.soft`)
 * is Playwright's own.
 */
export const expect = new Proxy(playwrightExpect, {
  apply(target, self, args: unknown[]) {
    const [subject, message] = args;
    if (subject instanceof WindowLocator || subject instanceof WindowPage) {
      return windowExpect(subject, typeof message === "string" ? message : undefined);
    }
    return Reflect.apply(target, self, args);
  },
}) as typeof playwrightExpect;
