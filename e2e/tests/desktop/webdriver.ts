// Drives the desktop window itself: a virtual X display, WebKitGTK's WebDriver
// service, and `calepa --automation` started by it. The W3C WebDriver protocol
// is plain JSON over HTTP, so a few calls are all the tests need.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const binary = resolve(process.env["CALEPA_BINARY"] ?? join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "..", "build", "calepa"));
const driverBinary = process.env["WEBKIT_WEBDRIVER"] ?? "/usr/bin/WebKitWebDriver";
const elementKey = "element-6066-11e4-a52e-4f735466cecf";

/** A key as WebDriver types it. */
export const Keys = { enter: "\uE007", escape: "\uE00C", tab: "\uE004", control: "\uE009", shift: "\uE008" };

export interface Element {
  [elementKey]: string;
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.on("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      server.close(() => done(typeof address === "object" && address ? address.port : 0));
    });
  });
}

/** Starts Xvfb on the first free display and gives its number. */
function startDisplay(): Promise<{ child: ChildProcess; display: string }> {
  const child = spawn("Xvfb", ["-displayfd", "1", "-screen", "0", "1400x900x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  return new Promise((done, fail) => {
    let output = "";
    const timer = setTimeout(() => fail(new Error("Xvfb gave no display within 10 s")), 10_000);
    child.stdout!.on("data", (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes("\n")) {
        clearTimeout(timer);
        done({ child, display: `:${output.trim()}` });
      }
    });
    child.on("error", fail);
  });
}

async function stop(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((done) => child.once("exit", () => done()));
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
  await exited;
  clearTimeout(timer);
}

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

export class DesktopSession {
  /** The X display the window is on (":5"), for the tests that answer its native dialogs. */
  display = "";
  private constructor(
    private readonly driver: string,
    private readonly id: string,
  ) {}

  /** The window of `calepa --automation --data-dir DIR [ARGS]`, once its first screen is drawn. */
  static async open(driver: string, dataDir: string, args: string[] = []): Promise<DesktopSession> {
    const answer = await call(driver, "POST", "/session", {
      capabilities: {
        alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", "--data-dir", dataDir, ...args] } },
      },
    });
    const session = new DesktopSession(driver, (answer as { sessionId: string }).sessionId);
    await session.waitFor(() => session.run<boolean>(`return !!document.querySelector("nav.sidebar a")`), "the first screen");
    return session;
  }

  close(): Promise<unknown> {
    return call(this.driver, "DELETE", `/session/${this.id}`).catch(() => undefined);
  }

  /** Sizes the window's outer frame. */
  async resize(width: number, height: number): Promise<void> {
    await this.call("POST", "/window/rect", { width, height });
  }

  private call(method: string, path: string, body?: object): Promise<unknown> {
    return call(this.driver, method, `/session/${this.id}${path}`, body);
  }

  /** Runs a function body in the page; `arguments` holds `args`. */
  run<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.call("POST", "/execute/sync", { script, args }) as Promise<T>;
  }

  /** Runs an async function body in the page (`arguments` holds `args`); what its promise gives. */
  runAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    const wrapped = `const done = arguments[arguments.length - 1];
      Promise.resolve((function () { ${script} }).apply(null, Array.prototype.slice.call(arguments, 0, -1))).then(done, (error) => done({ error: String(error) }));`;
    return this.call("POST", "/execute/async", { script: wrapped, args }) as Promise<T>;
  }

  navigate(url: string): Promise<unknown> {
    return this.call("POST", "/url", { url });
  }
  refresh(): Promise<unknown> {
    return this.call("POST", "/refresh", {});
  }
  back(): Promise<unknown> {
    return this.call("POST", "/back", {});
  }

  /** Key actions on whatever holds the focus; the keys are released after unless asked not to. */
  async keys(actions: { type: string; value: string }[], release = true): Promise<void> {
    await this.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
    if (release) await this.call("DELETE", "/actions");
  }

  /** Pointer actions, with modifier keys held down through them. */
  async pointer(actions: object[], modifiers: string[] = []): Promise<void> {
    const pauses = (count: number) => Array.from({ length: count }, () => ({ type: "pause", duration: 0 }));
    const sources: object[] = [
      { type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions: [...pauses(modifiers.length), ...actions, ...pauses(modifiers.length)] },
    ];
    if (modifiers.length > 0) {
      sources.push({
        type: "key",
        id: "modifiers",
        actions: [
          ...modifiers.map((value) => ({ type: "keyDown", value })),
          ...pauses(actions.length),
          ...modifiers.map((value) => ({ type: "keyUp", value })),
        ],
      });
    }
    await this.call("POST", "/actions", { actions: sources });
    await this.call("DELETE", "/actions");
  }

  /** Polls until `check` gives true, or fails after `ms`. */
  async waitFor(check: () => Promise<boolean>, what: string, ms = 10_000): Promise<void> {
    const deadline = Date.now() + ms;
    let last: unknown;
    while (Date.now() < deadline) {
      try {
        if (await check()) return;
      } catch (error) {
        last = error;
      }
      await sleep(100);
    }
    throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ""}`);
  }

  /** The first element that the XPath names, waiting for it to appear. */
  async find(xpath: string): Promise<Element> {
    let found: Element | undefined;
    await this.waitFor(async () => {
      found = (await this.call("POST", "/element", { using: "xpath", value: xpath })) as Element;
      return true;
    }, xpath);
    return found!;
  }

  count(xpath: string): Promise<number> {
    return this.call("POST", "/elements", { using: "xpath", value: xpath }).then((list) => (list as Element[]).length);
  }

  async click(xpath: string): Promise<void> {
    await this.call("POST", `/element/${(await this.find(xpath))[elementKey]}/click`, {});
  }

  /** Types into the element as a user would, after clearing it when asked. */
  async type(xpath: string, text: string, clear = true): Promise<void> {
    const id = (await this.find(xpath))[elementKey];
    if (clear) await this.call("POST", `/element/${id}/clear`, {});
    await this.call("POST", `/element/${id}/value`, { text });
  }

  /** Presses keys on whatever holds the focus, modifiers held down together. */
  async press(...keys: string[]): Promise<void> {
    const down = keys.map((value) => ({ type: "keyDown", value }));
    const up = [...keys].reverse().map((value) => ({ type: "keyUp", value }));
    await this.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...down, ...up] }] });
    await this.call("DELETE", "/actions");
  }

  /** The window's content as PNG bytes. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.call("GET", "/screenshot")) as string, "base64");
  }
}

async function call(driver: string, method: string, path: string, body?: object): Promise<unknown> {
  const response = await fetch(driver + path, {
    method,
    headers: { "Content-Type": "application/json" },
    ...(body ? { body: JSON.stringify(body) } : {}),
  });
  const answer = (await response.json()) as { value: unknown };
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

/** A display, a WebDriver service and a data folder, for one test. */
export class DesktopHarness {
  private display?: ChildProcess;
  private driver?: ChildProcess;
  readonly root = mkdtempSync(join(tmpdir(), "calepa-desktop-"));
  readonly dataDir = join(this.root, "data");
  displayName = "";
  driverUrl = "";

  /** `env` is added to the environment of the driver and the program it starts. */
  async start(env: Record<string, string> = {}): Promise<void> {
    mkdirSync(this.dataDir);
    const { child, display } = await startDisplay();
    this.display = child;
    this.displayName = display;
    const port = await freePort();
    this.driver = spawn(driverBinary, [`--port=${port}`], {
      stdio: "ignore",
      // The program honours --automation only under this variable.
      env: { ...process.env, ...env, DISPLAY: display, WAYLAND_DISPLAY: "", CALEPA_TEST_AUTOMATION: "1" },
    });
    this.driverUrl = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + 10_000;
    while (Date.now() < deadline) {
      try {
        const status = await fetch(`${this.driverUrl}/status`);
        if (status.ok) return;
      } catch {
        // Not listening yet.
      }
      await sleep(100);
    }
    throw new Error(`${driverBinary} did not answer within 10 s`);
  }

  async stop(): Promise<void> {
    // The driver ends the program it started when it ends.
    await stop(this.driver);
    await stop(this.display);
    rmSync(this.root, { recursive: true, force: true });
  }
}
