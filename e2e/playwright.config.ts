import { defineConfig } from "@playwright/test";
import type { Target } from "./tests/fixtures";

// The tests drive Debian's Chromium, and the desktop window through WebKitGTK's
// WebDriver service; Playwright downloads no browser.
export default defineConfig<{ target: Target }>({
  testDir: "./tests",
  // The machine's two cores are shared: one browser and one server at a time.
  workers: 1,
  fullyParallel: false,
  timeout: 30_000,
  expect: { timeout: 5_000 },
  forbidOnly: !!process.env["CI"],
  reporter: [["list"]],
  projects: [
    { name: "chromium", testIgnore: /desktop\// },
    // The same screens' tests in the desktop window, and the window's own
    // tests. Left out: the page's unit tests and the axe check (Chromium's),
    // and the tests tagged @browser-only, each of which names why the window
    // cannot run it.
    {
      name: "desktop",
      testIgnore: /category-icons|accessibility/,
      grepInvert: /@browser-only/,
      use: { target: "window" },
    },
  ],
  use: {
    headless: true,
    locale: "fr-FR",
    launchOptions: {
      executablePath: process.env["CHROMIUM_PATH"] ?? "/usr/bin/chromium",
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
  },
});
