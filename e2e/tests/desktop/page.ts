// The part of Playwright's page that the screens' tests use, carried out in the
// desktop window through WebDriver, so that the same test files run in Chromium
// and in the window. Elements are found by Playwright's own selector engine
// (its injected script, evaluated in the window's page), so a locator means the
// same in both; actions go through WebDriver, which WebKitGTK turns into real
// input events of the window.
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import type { DesktopSession, Element } from "./webdriver";

const sleep = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

/** Playwright's injected script, taken from the installed playwright-core. */
function injectedScript(): string {
  const core = createRequire(import.meta.url).resolve("playwright-core/package.json");
  const bundle = readFileSync(join(core, "..", "lib", "coreBundle.js"), "utf8");
  const marker = bundle.indexOf('injectedScriptSource.ts"() {');
  const match = /\n\s*"use strict";\n\s*\w+ = ('(?:[^'\\]|\\.)*');/.exec(bundle.slice(marker, marker + 2_000_000));
  if (marker < 0 || !match) throw new Error("playwright-core's injected script was not found");
  const source = new Function(`return ${match[1]}`)() as string;
  const options = {
    isUnderTest: false,
    sdkLanguage: "javascript",
    testIdAttributeName: "data-testid",
    stableRafCount: 1,
    browserName: "webkit",
    shouldPrependErrorPrefix: true,
    isUtilityWorld: false,
    customEngines: [],
    frameSeq: 0,
  };
  return `if (!window.__calepaPw) { const module = {}; ${source}
    window.__calepaPw = new (module.exports.InjectedScript())(globalThis, ${JSON.stringify(options)}); }`;
}

let installSource: string | undefined;

// Selector texts, written as Playwright writes them.
const escapeRegex = (re: RegExp) =>
  re.unicode || re.flags.includes("v") ? String(re) : String(re).replace(/(^|[^\\])(\\\\)*(["'`])/g, "$1$2\\$3").replace(/>>/g, "\\>\\>");
const textSelector = (text: string | RegExp, exact?: boolean) =>
  typeof text === "string" ? `${JSON.stringify(text)}${exact ? "s" : "i"}` : escapeRegex(text);
const attributeSelector = (value: string | RegExp, exact?: boolean) =>
  typeof value === "string" ? `"${value.replace(/\\/g, "\\\\").replace(/["]/g, '\\"')}"${exact ? "s" : "i"}` : escapeRegex(value);

export interface RoleOptions {
  name?: string | RegExp;
  exact?: boolean;
  checked?: boolean;
  disabled?: boolean;
  selected?: boolean;
  expanded?: boolean;
  includeHidden?: boolean;
  level?: number;
  pressed?: boolean;
}

function roleSelector(role: string, options: RoleOptions = {}): string {
  const props: [string, string][] = [];
  for (const key of ["checked", "disabled", "selected", "expanded", "includeHidden", "level"] as const) {
    if (options[key] !== undefined) props.push([key === "includeHidden" ? "include-hidden" : key, String(options[key])]);
  }
  if (options.name !== undefined) props.push(["name", attributeSelector(options.name, !!options.exact)]);
  if (options.pressed !== undefined) props.push(["pressed", String(options.pressed)]);
  return `internal:role=${role}${props.map(([name, value]) => `[${name}=${value}]`).join("")}`;
}

/** WebDriver's code of a key as Playwright names it. */
const keyCodes: Record<string, string> = {
  Enter: "\uE007",
  Tab: "\uE004",
  Escape: "\uE00C",
  Backspace: "\uE003",
  Delete: "\uE017",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Home: "\uE011",
  End: "\uE010",
  PageUp: "\uE00E",
  PageDown: "\uE00F",
  Shift: "\uE008",
  Control: "\uE009",
  ControlOrMeta: "\uE009",
  Alt: "\uE00A",
  Meta: "\uE03D",
  Space: " ",
  Insert: "\uE016",
  F2: "\uE032",
};
const keyCode = (key: string) => keyCodes[key] ?? (key.length === 1 ? key : undefined);

/** "Control+Shift+z" as key actions: the modifiers held while the key goes down and up. */
function keyChord(chord: string): { type: string; value: string }[] {
  const parts = chord === "+" ? ["+"] : chord.split(/\+(?!$)/);
  const codes = parts.map((part) => {
    const code = keyCode(part);
    if (code === undefined) throw new Error(`no WebDriver key for "${part}"`);
    return code;
  });
  return [
    ...codes.map((value) => ({ type: "keyDown", value })),
    ...[...codes].reverse().map((value) => ({ type: "keyUp", value })),
  ];
}

interface ClickOptions {
  modifiers?: string[];
  position?: { x: number; y: number };
  button?: "left" | "right" | "middle";
  clickCount?: number;
  force?: boolean;
  timeout?: number;
}

type Probe = { element: Element; x: number; y: number } | { wait: string };

export class WindowPage {
  readonly keyboard: WindowKeyboard;
  readonly mouse: WindowMouse;
  readonly request: WindowRequest;
  private size = { width: 1280, height: 720 };

  constructor(
    readonly session: DesktopSession,
    readonly origin: string,
    readonly display = "",
  ) {
    this.keyboard = new WindowKeyboard(this);
    this.mouse = new WindowMouse(this);
    this.request = new WindowRequest(this);
  }

  /** Runs a function body in the page with Playwright's selector engine at hand as `pw`. */
  async inPage<T>(body: string, ...args: unknown[]): Promise<T> {
    const script = `const pw = window.__calepaPw; if (!pw) return { __missing: true };
      return (async () => { ${body} })().then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));`;
    for (let attempt = 0; ; attempt++) {
      const answer = await this.session.runAsync<{ __missing?: true; value?: T; error?: string }>(script, ...args);
      if (answer.__missing) {
        if (attempt > 2) throw new Error("the selector engine could not be installed in the window");
        installSource ??= injectedScript();
        await this.session.run(installSource);
        continue;
      }
      if (answer.error !== undefined) throw new Error(answer.error);
      return answer.value as T;
    }
  }

  locator(selector: string, options?: { hasText?: string | RegExp; has?: WindowLocator }): WindowLocator {
    const locator = new WindowLocator(this, selector);
    return options ? locator.filter(options) : locator;
  }
  getByRole(role: string, options?: RoleOptions): WindowLocator {
    return this.locator(roleSelector(role, options));
  }
  getByText(text: string | RegExp, options?: { exact?: boolean }): WindowLocator {
    return this.locator(`internal:text=${textSelector(text, options?.exact)}`);
  }
  getByLabel(text: string | RegExp, options?: { exact?: boolean }): WindowLocator {
    return this.locator(`internal:label=${textSelector(text, options?.exact)}`);
  }
  getByTitle(text: string | RegExp, options?: { exact?: boolean }): WindowLocator {
    return this.locator(`internal:attr=[title=${attributeSelector(text, options?.exact)}]`);
  }

  async goto(url: string): Promise<null> {
    await this.session.navigate(url);
    return null;
  }
  async reload(): Promise<null> {
    await this.session.refresh();
    return null;
  }
  async goBack(): Promise<null> {
    await this.session.back();
    return null;
  }
  url(): Promise<string> {
    return this.session.run<string>("return location.href");
  }
  title(): Promise<string> {
    return this.session.run<string>("return document.title");
  }

  /** Sizes the window so that its page gets exactly this size. */
  async setViewportSize(size: { width: number; height: number }): Promise<void> {
    let outer = { ...size };
    for (let attempt = 0; attempt < 4; attempt++) {
      await this.session.resize(outer.width, outer.height);
      let inner = { width: 0, height: 0 };
      await this.session.waitFor(async () => {
        const before = inner;
        inner = await this.session.run<{ width: number; height: number }>(
          "return { width: window.innerWidth, height: window.innerHeight }",
        );
        return inner.width === before.width && inner.height === before.height;
      }, "the window's new size");
      if (inner.width === size.width && inner.height === size.height) {
        this.size = { ...size };
        return;
      }
      outer = { width: outer.width + size.width - inner.width, height: outer.height + size.height - inner.height };
    }
    throw new Error(`the window's page cannot be sized ${size.width} × ${size.height}: the window has a minimum size`);
  }
  viewportSize(): { width: number; height: number } {
    return this.size;
  }

  evaluate<R, A>(fn: string | ((arg: A) => R | Promise<R>), arg?: A): Promise<R> {
    const body = typeof fn === "string" ? `return (${fn});` : `return (${fn.toString()})(arguments[0]);`;
    return this.session.runAsync<{ value: R; error?: string }>(
      `return (async () => { ${body} })().then((value) => ({ value }), (error) => ({ error: String(error && error.message || error) }));`,
      arg,
    ).then((answer) => {
      if (answer.error !== undefined) throw new Error(answer.error);
      return answer.value;
    });
  }

  waitForTimeout(ms: number): Promise<void> {
    return sleep(ms);
  }

  /**
   * The window as the X server shows it (ImageMagick's import), which also
   * draws what WebDriver's own capture sometimes waits for forever.
   */
  async screenshot(options: { path?: string } = {}): Promise<Buffer> {
    const { width, height } = this.size;
    const shot = this.display
      ? execFileSync("import", ["-display", this.display, "-window", "root", "-crop", `${width}x${height}+0+0`, "png:-"])
      : await this.session.screenshot();
    if (options.path) writeFileSync(options.path, shot);
    return shot;
  }

  async bringToFront(): Promise<void> {}
}

class WindowKeyboard {
  constructor(private readonly page: WindowPage) {}
  press(key: string): Promise<void> {
    return this.page.session.keys(keyChord(key));
  }
  async type(text: string): Promise<void> {
    for (const character of text) await this.page.session.keys(keyChord(character === "+" ? "+" : character));
  }
  async insertText(text: string): Promise<void> {
    await this.page.evaluate((value: string) => document.execCommand("insertText", false, value), text);
  }
  down(key: string): Promise<void> {
    return this.page.session.keys([{ type: "keyDown", value: keyCode(key) ?? key }], false);
  }
  up(key: string): Promise<void> {
    return this.page.session.keys([{ type: "keyUp", value: keyCode(key) ?? key }]);
  }
}

class WindowMouse {
  constructor(private readonly page: WindowPage) {}
  move(x: number, y: number): Promise<void> {
    return this.page.session.pointer([{ type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 }]);
  }
  click(x: number, y: number, options: { button?: "left" | "right" | "middle" } = {}): Promise<void> {
    const button = options.button === "right" ? 2 : options.button === "middle" ? 1 : 0;
    return this.page.session.pointer([
      { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 },
      { type: "pointerDown", button },
      { type: "pointerUp", button },
    ]);
  }
}

/** The host's API as the window's page reaches it (the window needs no token). */
export class WindowRequest {
  constructor(private readonly page: WindowPage) {}
  private async send(method: string, url: string, options: { data?: unknown; headers?: Record<string, string> } = {}) {
    const answer = await this.page.evaluate(
      async ({ method, url, data, headers }) => {
        const response = await fetch(url, {
          method,
          headers: { "Content-Type": "application/json", ...headers },
          ...(data === undefined ? {} : { body: JSON.stringify(data) }),
        });
        return { status: response.status, text: await response.text() };
      },
      { method, url, data: options.data, headers: options.headers ?? {} },
    );
    return {
      status: () => answer.status,
      ok: () => answer.status >= 200 && answer.status < 300,
      text: async () => answer.text,
      json: async () => JSON.parse(answer.text) as unknown,
    };
  }
  get(url: string, options?: { headers?: Record<string, string> }) {
    return this.send("GET", url, options);
  }
  post(url: string, options?: { data?: unknown; headers?: Record<string, string> }) {
    return this.send("POST", url, options);
  }
}

export interface ElementState {
  visible: boolean;
  enabled: boolean;
}

export class WindowLocator {
  constructor(
    readonly page: WindowPage,
    readonly selector: string,
  ) {}

  toString(): string {
    return this.selector;
  }

  locator(selector: string | WindowLocator, options?: { hasText?: string | RegExp; has?: WindowLocator }): WindowLocator {
    const chained =
      typeof selector === "string"
        ? new WindowLocator(this.page, `${this.selector} >> ${selector}`)
        : new WindowLocator(this.page, `${this.selector} >> internal:chain=${JSON.stringify(selector.selector)}`);
    return options ? chained.filter(options) : chained;
  }
  getByRole(role: string, options?: RoleOptions): WindowLocator {
    return this.locator(roleSelector(role, options));
  }
  getByText(text: string | RegExp, options?: { exact?: boolean }): WindowLocator {
    return this.locator(`internal:text=${textSelector(text, options?.exact)}`);
  }
  getByLabel(text: string | RegExp, options?: { exact?: boolean }): WindowLocator {
    return this.locator(`internal:label=${textSelector(text, options?.exact)}`);
  }
  getByTitle(text: string | RegExp, options?: { exact?: boolean }): WindowLocator {
    return this.locator(`internal:attr=[title=${attributeSelector(text, options?.exact)}]`);
  }
  filter(options: {
    hasText?: string | RegExp;
    hasNotText?: string | RegExp;
    has?: WindowLocator;
    hasNot?: WindowLocator;
    visible?: boolean;
  }): WindowLocator {
    let selector = this.selector;
    if (options.hasText !== undefined) selector += ` >> internal:has-text=${textSelector(options.hasText)}`;
    if (options.hasNotText !== undefined) selector += ` >> internal:has-not-text=${textSelector(options.hasNotText)}`;
    if (options.has) selector += ` >> internal:has=${JSON.stringify(options.has.selector)}`;
    if (options.hasNot) selector += ` >> internal:has-not=${JSON.stringify(options.hasNot.selector)}`;
    if (options.visible !== undefined) selector += ` >> visible=${options.visible ? "true" : "false"}`;
    return new WindowLocator(this.page, selector);
  }
  nth(index: number): WindowLocator {
    return new WindowLocator(this.page, `${this.selector} >> nth=${index}`);
  }
  first(): WindowLocator {
    return this.nth(0);
  }
  last(): WindowLocator {
    return this.nth(-1);
  }

  count(): Promise<number> {
    return this.page.inPage<number>(`return pw.querySelectorAll(pw.parseSelector(arguments[0]), document).length;`, this.selector);
  }
  async all(): Promise<WindowLocator[]> {
    return Array.from({ length: await this.count() }, (_, index) => this.nth(index));
  }

  /** Runs `body` on the one element the locator names, once there is exactly one. */
  private async onElement<T>(body: string, arg?: unknown, timeout = 10_000): Promise<T> {
    const deadline = Date.now() + timeout;
    let last = "";
    for (;;) {
      const answer = await this.page.inPage<{ value?: T; wait?: string }>(
        `const found = pw.querySelectorAll(pw.parseSelector(arguments[0]), document);
         if (found.length === 0) return { wait: "no element" };
         if (found.length > 1) throw new Error("strict mode violation: " + arguments[0] + " resolved to " + found.length + " elements");
         const element = found[0]; const arg = arguments[1];
         return { value: await (async () => { ${body} })() };`,
        this.selector,
        arg,
      );
      if (answer.wait === undefined) return answer.value as T;
      last = answer.wait;
      if (Date.now() > deadline) throw new Error(`${this.selector}: ${last} after ${timeout} ms`);
      await sleep(100);
    }
  }

  /** Waits until the element can take a pointer action, scrolled into view; its centre or the given point. */
  private async actionPoint(options: { position?: { x: number; y: number }; force?: boolean; timeout?: number } = {}) {
    const deadline = Date.now() + (options.timeout ?? 10_000);
    let last = "";
    for (;;) {
      const probe = await this.onElement<Probe>(
        `const force = arg.force;
         if (!force && !pw.elementState(element, "visible", true).matches) return { wait: "not visible" };
         if (!force && !pw.elementState(element, "enabled").matches) return { wait: "not enabled" };
         element.scrollIntoView({ block: "nearest", inline: "nearest" });
         // Stable: the same place over two frames, as Playwright waits for.
         const frame = () => new Promise((done) => requestAnimationFrame(done));
         const first = element.getBoundingClientRect();
         await frame();
         await frame();
         const box = element.getBoundingClientRect();
         if (!force && (box.x !== first.x || box.y !== first.y || box.width !== first.width || box.height !== first.height))
           return { wait: "moving" };
         const x = arg.position ? box.left + arg.position.x : box.left + box.width / 2;
         const y = arg.position ? box.top + arg.position.y : box.top + box.height / 2;
         if (!force) {
           const hit = document.elementFromPoint(x, y);
           const label = hit && hit.closest("label");
           if (!hit || !(element === hit || element.contains(hit) || (label && (label === element || label.control === element))))
             return { wait: "covered by " + (hit ? hit.outerHTML.slice(0, 120) : "nothing") };
         }
         return { element, x, y };`,
        { position: options.position, force: options.force },
        Math.max(0, deadline - Date.now()),
      );
      if (!("wait" in probe)) return probe;
      last = probe.wait;
      if (Date.now() > deadline) throw new Error(`${this.selector}: ${last}`);
      await sleep(100);
    }
  }

  async click(options: ClickOptions = {}): Promise<void> {
    const point = await this.actionPoint(options);
    const button = options.button === "right" ? 2 : options.button === "middle" ? 1 : 0;
    const presses = Array.from({ length: options.clickCount ?? 1 }, () => [
      { type: "pointerDown", button },
      { type: "pointerUp", button },
    ]).flat();
    const pointer = [
      { type: "pointerMove", x: Math.round(point.x), y: Math.round(point.y), origin: "viewport", duration: 0 },
      ...presses,
    ];
    const modifiers = (options.modifiers ?? []).map((name) => keyCode(name)!);
    await this.page.session.pointer(pointer, modifiers);
  }
  dblclick(options: ClickOptions = {}): Promise<void> {
    return this.click({ ...options, clickCount: 2 });
  }
  async hover(options: { position?: { x: number; y: number }; force?: boolean } = {}): Promise<void> {
    const point = await this.actionPoint(options);
    await this.page.session.pointer([
      { type: "pointerMove", x: Math.round(point.x), y: Math.round(point.y), origin: "viewport", duration: 0 },
    ]);
  }
  async tap(): Promise<void> {
    await this.click();
  }

  async fill(value: string): Promise<void> {
    await this.onElement(
      `const state = pw.fill(element, arg);
       if (typeof state === "string" && state.startsWith("error:")) throw new Error(state);
       if (state === "needsinput") {
         if (arg) document.execCommand("insertText", false, arg);
         else document.execCommand("delete");
       }`,
      value,
    );
  }
  clear(): Promise<void> {
    return this.fill("");
  }
  async focus(): Promise<void> {
    await this.onElement(`element.focus();`);
  }
  async blur(): Promise<void> {
    await this.onElement(`element.blur();`);
  }
  async press(key: string): Promise<void> {
    await this.focus();
    await this.page.keyboard.press(key);
  }
  async pressSequentially(text: string): Promise<void> {
    await this.focus();
    await this.page.keyboard.type(text);
  }
  type(text: string): Promise<void> {
    return this.pressSequentially(text);
  }
  async selectOption(values: string | string[] | { label?: string; value?: string; index?: number }): Promise<string[]> {
    const list = (Array.isArray(values) ? values : [values]).map((value) =>
      typeof value === "string" ? { valueOrLabel: value } : value,
    );
    return this.onElement<string[]>(
      `const state = pw.selectOptions(element, arg);
       if (typeof state === "string") throw new Error(state);
       return state;`,
      list,
    );
  }
  private isChecked(): Promise<boolean> {
    return this.onElement<boolean>(`return pw.elementState(element, "checked").matches;`);
  }
  async setChecked(checked: boolean): Promise<void> {
    if ((await this.isChecked()) === checked) return;
    await this.click();
    const deadline = Date.now() + 5_000;
    while ((await this.isChecked()) !== checked) {
      if (Date.now() > deadline) throw new Error(`${this.selector}: did not become ${checked ? "checked" : "unchecked"}`);
      await sleep(50);
    }
  }
  check(): Promise<void> {
    return this.setChecked(true);
  }
  uncheck(): Promise<void> {
    return this.setChecked(false);
  }
  async dispatchEvent(type: string): Promise<void> {
    await this.onElement(`element.dispatchEvent(new Event(arg, { bubbles: true, cancelable: true, composed: true }));`, type);
  }
  async scrollIntoViewIfNeeded(): Promise<void> {
    await this.onElement(`element.scrollIntoView({ block: "nearest", inline: "nearest" });`);
  }

  boundingBox(): Promise<{ x: number; y: number; width: number; height: number } | null> {
    return this.onElement(`const box = element.getBoundingClientRect();
      return { x: box.x, y: box.y, width: box.width, height: box.height };`);
  }
  textContent(): Promise<string | null> {
    return this.onElement(`return element.textContent;`);
  }
  innerText(): Promise<string> {
    return this.onElement(`return element.innerText;`);
  }
  inputValue(): Promise<string> {
    return this.onElement(`return element.value;`);
  }
  getAttribute(name: string): Promise<string | null> {
    return this.onElement(`return element.getAttribute(arg);`, name);
  }
  allTextContents(): Promise<string[]> {
    return this.page.inPage(
      `return pw.querySelectorAll(pw.parseSelector(arguments[0]), document).map((element) => element.textContent ?? "");`,
      this.selector,
    );
  }
  allInnerTexts(): Promise<string[]> {
    return this.page.inPage(
      `return pw.querySelectorAll(pw.parseSelector(arguments[0]), document).map((element) => element.innerText);`,
      this.selector,
    );
  }
  isVisible(): Promise<boolean> {
    return this.page.inPage(
      `const found = pw.querySelectorAll(pw.parseSelector(arguments[0]), document);
       return found.length > 0 && pw.elementState(found[0], "visible", true).matches;`,
      this.selector,
    );
  }
  async waitFor(options: { state?: "attached" | "detached" | "visible" | "hidden"; timeout?: number } = {}): Promise<void> {
    const state = options.state ?? "visible";
    const deadline = Date.now() + (options.timeout ?? 10_000);
    for (;;) {
      const reached = await this.page.inPage<boolean>(
        `const found = pw.querySelectorAll(pw.parseSelector(arguments[0]), document);
         const visible = found.length > 0 && pw.elementState(found[0], "visible", true).matches;
         return { attached: found.length > 0, detached: found.length === 0, visible, hidden: !visible }[arguments[1]];`,
        this.selector,
        state,
      );
      if (reached) return;
      if (Date.now() > deadline) throw new Error(`${this.selector}: not ${state}`);
      await sleep(100);
    }
  }

  evaluate<R, A>(fn: (element: HTMLElement, arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    return this.onElement<R>(`return (${fn.toString()})(element, arg);`, arg);
  }
  evaluateAll<R, A>(fn: (elements: HTMLElement[], arg: A) => R | Promise<R>, arg?: A): Promise<R> {
    return this.page.inPage<R>(
      `return (${fn.toString()})(pw.querySelectorAll(pw.parseSelector(arguments[0]), document), arguments[1]);`,
      this.selector,
      arg,
    );
  }

  /** One check of a Playwright expectation in the page: whether it holds, and what was found. */
  expectOnce(options: object): Promise<{ matches: boolean; received?: unknown; error?: string }> {
    return this.page.inPage(
      `const options = arguments[1];
       const many = options.expression === "to.have.count" || options.expression.endsWith(".array");
       const found = pw.querySelectorAll(pw.parseSelector(arguments[0]), document);
       if (!many && found.length > 1) return { matches: options.isNot, error: "strict mode violation: " + arguments[0] + " resolved to " + found.length + " elements" };
       if (found.length === 0 && !many) {
         const e = options.expression, not = options.isNot;
         if (!not && (e === "to.be.hidden" || e === "to.be.detached")) return { matches: true };
         if (not && (e === "to.be.visible" || e === "to.be.attached" || e === "to.be.in.viewport")) return { matches: false };
         return { matches: not, received: "no element" };
       }
       if (found.length === 0 && options.expression === "to.have.count") return { matches: options.expectedNumber === 0, received: 0 };
       if (found.length === 0) return { matches: (options.expectedText || []).length === 0, received: [] };
       const result = await pw.expect(found[0], options, found, true);
       return { matches: result.matches, received: result.received && result.received.value };`,
      this.selector,
      options,
    );
  }
}
