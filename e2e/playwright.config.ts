import { defineConfig } from "@playwright/test";

// The tests drive Debian's Chromium, and the desktop window through WebKitGTK's
// WebDriver service; Playwright downloads no browser.
export default defineConfig({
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
    { name: "desktop", testDir: "./tests/desktop" },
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
