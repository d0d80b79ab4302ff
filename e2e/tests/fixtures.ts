import { spawn, type ChildProcess } from "node:child_process";
import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { test as base, type APIRequestContext, type Page } from "@playwright/test";
import { expect } from "./desktop/expect";
import { WindowPage } from "./desktop/page";
import { DesktopHarness, DesktopSession } from "./desktop/webdriver";

export { expect };

export interface Calepa {
  /** The address printed at start, token fragment included. */
  url: string;
  /** http://127.0.0.1:PORT */
  origin: string;
  token: string;
  /** A folder for the test's own files (documents to open, save targets). */
  files: string;
}

const binary = resolve(process.env["CALEPA_BINARY"] ?? join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "build", "calepa"));
const addressLine = /(http:\/\/127\.0\.0\.1:\d+)\/#token=([A-Za-z0-9_\-.~%]+)/;

/** Starts `calepa --serve` on the data folder, with further command-line words. */
export function startServer(
  dataDir: string,
  args: string[] = [],
): Promise<{ child: ChildProcess; origin: string; token: string }> {
  const child = spawn(binary, ["--serve", "--port", "0", "--data-dir", dataDir, ...args], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, DISPLAY: "", WAYLAND_DISPLAY: "" },
  });
  return new Promise((resolveStart, rejectStart) => {
    let output = "";
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      rejectStart(new Error(`no address printed within 10 s:\n${output}`));
    }, 10_000);
    const onData = (chunk: Buffer) => {
      output += chunk.toString();
      const match = addressLine.exec(output);
      if (match) {
        clearTimeout(timer);
        child.stdout?.off("data", onData);
        child.stderr?.off("data", onData);
        // Keep draining so that the server never blocks on a full pipe.
        child.stdout?.resume();
        child.stderr?.resume();
        resolveStart({ child, origin: match[1]!, token: decodeURIComponent(match[2]!) });
      }
    };
    child.stdout?.on("data", onData);
    child.stderr?.on("data", onData);
    child.on("exit", (code) => {
      clearTimeout(timer);
      rejectStart(new Error(`calepa exited with ${code} before printing its address:\n${output}`));
    });
    child.on("error", (error) => {
      clearTimeout(timer);
      rejectStart(error);
    });
  });
}

export async function stopServer(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise<void>((done) => child.once("exit", () => done()));
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), 5_000);
  await exited;
  clearTimeout(timer);
}

/** Where the screens run: the page served to Chromium, or the desktop window. */
export type Target = "browser" | "window";

export const test = base.extend<{ target: Target; calepa: Calepa; app: Page; window: WindowPage | undefined }>({
  target: ["browser", { option: true }],
  // In the window: the program's window on a fresh data folder, driven through WebDriver.
  window: async ({ target }, use, testInfo) => {
    if (target !== "window") return use(undefined);
    const harness = new DesktopHarness();
    let session: DesktopSession | undefined;
    try {
      await harness.start();
      session = await DesktopSession.open(harness.driverUrl, harness.dataDir);
      const page = new WindowPage(session, "calepa://app", harness.displayName);
      await page.setViewportSize({ width: 1280, height: 720 });
      await use(page);
      // What the window showed when the test failed.
      if (testInfo.status !== testInfo.expectedStatus) {
        const shot = testInfo.outputPath("window.png");
        await page.screenshot({ path: shot }).catch(() => undefined);
        await testInfo.attach("window", { path: shot, contentType: "image/png" }).catch(() => undefined);
      }
    } finally {
      await session?.close();
      await harness.stop();
    }
  },
  // A fresh server with an empty data folder for every test.
  calepa: async ({ target }, use, testInfo) => {
    if (target === "window") {
      const files = testInfo.outputPath("files");
      mkdirSync(files, { recursive: true });
      await use({ url: "calepa://app/", origin: "calepa://app", token: "", files });
      return;
    }
    const root = mkdtempSync(join(tmpdir(), "calepa-e2e-"));
    const dataDir = join(root, "data");
    const files = join(root, "files");
    mkdirSync(dataDir);
    mkdirSync(files);
    const { child, origin, token } = await startServer(dataDir);
    try {
      await use({ url: `${origin}/#token=${token}`, origin, token, files });
    } finally {
      await stopServer(child);
      rmSync(root, { recursive: true, force: true });
    }
  },
  // The host's API: in the window, reached from its page.
  request: async ({ request, window }, use) => use(window ? (window.request as unknown as APIRequestContext) : request),
  // The page opened at the printed address, once the first screen shows.
  // The window's page stands in for Playwright's: the tests hold it as one.
  app: async ({ calepa, page, window }, use) => {
    if (window) return use(window as unknown as Page);
    await page.goto(calepa.url);
    await expect(page.getByRole("navigation")).toBeVisible();
    await use(page);
  },
});

/**
 * The details of a test that only the browser mode can run, with the reason:
 * the window's project leaves it out.
 */
export const browserOnly = (reason: string) => ({
  tag: "@browser-only",
  annotation: { type: "browser only", description: reason },
});

/** Goes to an address of the page in the same tab (the token stays in the tab). */
export async function visit(page: Page, calepa: Calepa, path: string): Promise<void> {
  await page.goto(calepa.origin + path);
  await expect(page.getByRole("navigation")).toBeVisible();
}

/**
 * Makes a folder refuse new files and changes to its files; gives back the
 * undo. Root ignores permission bits, so there the folder is made immutable.
 */
export function makeReadOnly(folder: string, file: string): () => void {
  if (process.getuid?.() === 0) {
    execFileSync("chattr", ["+i", file, folder]);
    return () => execFileSync("chattr", ["-i", file, folder]);
  }
  chmodSync(file, 0o444);
  chmodSync(folder, 0o555);
  return () => {
    chmodSync(folder, 0o755);
    chmodSync(file, 0o644);
  };
}
