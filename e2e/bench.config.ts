import { defineConfig } from "@playwright/test";

// Measurements of the desktop window (not tests): `npx playwright test -c bench.config.ts`.
export default defineConfig({
  testDir: "./bench",
  workers: 1,
  timeout: 600_000,
  reporter: [["list"]],
});
