// The window fixture of the desktop tests: a virtual display, the WebDriver
// service and the program's window on a fresh data folder, for one test. A
// test file that needs files in the data folder before the start says so with
// `test.use({ prepareDataDir })`; one that needs the program started under
// other environment variables (a language) says `test.use({ windowEnv })`.
import { test as base } from "@playwright/test";
import { DesktopHarness, DesktopSession } from "./webdriver";

export { expect } from "@playwright/test";

export const test = base.extend<{
  window: DesktopSession;
  prepareDataDir: (dataDir: string) => void;
  windowEnv: Record<string, string>;
}>({
  // A function is a fixture to Playwright: the default hands over a step that does nothing.
  prepareDataDir: [async ({}, use) => use(() => undefined), { option: true }],
  windowEnv: [{}, { option: true }],
  window: async ({ prepareDataDir, windowEnv }, use) => {
    const harness = new DesktopHarness();
    let session: DesktopSession | undefined;
    try {
      await harness.start(windowEnv);
      prepareDataDir(harness.dataDir);
      session = await DesktopSession.open(harness.driverUrl, harness.dataDir);
      session.display = harness.displayName;
      await use(session);
    } finally {
      await session?.close();
      await harness.stop();
    }
  },
});
