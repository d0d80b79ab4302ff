import { spawn, type ChildProcess } from "node:child_process";
import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { test as base, expect, type Page } from "@playwright/test";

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

export const test = base.extend<{ calepa: Calepa; app: Page }>({
  // A fresh server with an empty data folder for every test.
  calepa: async ({}, use) => {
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
  // The page opened at the printed address, once the first screen shows.
  app: async ({ page, calepa }, use) => {
    await page.goto(calepa.url);
    await expect(page.getByRole("navigation")).toBeVisible();
    await use(page);
  },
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
