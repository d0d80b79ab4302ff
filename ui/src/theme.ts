import type { ThemeMode } from "./api/endpoints";

export type AppliedTheme = "light" | "dark";

export const themeColors: Record<AppliedTheme, string> = {
  light: "#0a66c2",
  dark: "#17191d",
};

const darkQuery = "(prefers-color-scheme: dark)";

// The mode lives in the host's local store; the page keeps the last mode it
// was told (at boot or by a choice on the settings screen).
let storedMode: ThemeMode = "system";

export function normaliseThemeMode(value: unknown): ThemeMode {
  return value === "light" || value === "dark" || value === "system" ? value : "system";
}

export function readThemeMode(): ThemeMode {
  return storedMode;
}

function systemPrefersDark(): boolean {
  try {
    return window.matchMedia(darkQuery).matches;
  } catch {
    return false;
  }
}

export function applyTheme(mode: ThemeMode): AppliedTheme {
  const applied: AppliedTheme = mode === "system" ? (systemPrefersDark() ? "dark" : "light") : mode;
  const root = document.documentElement;
  root.dataset["theme"] = applied;
  root.dataset["themeMode"] = mode;
  root.style.colorScheme = applied;
  let meta = document.head.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
  if (!meta) {
    meta = document.createElement("meta");
    meta.name = "theme-color";
    document.head.appendChild(meta);
  }
  meta.content = themeColors[applied];
  return applied;
}

/**
 * Applies the mode at once and remembers it for this run; `store` persists it
 * (the host's command). A failed store leaves the mode for the current run.
 */
export function setThemeMode(mode: ThemeMode, store?: (mode: ThemeMode) => Promise<unknown>): AppliedTheme {
  storedMode = normaliseThemeMode(mode);
  const applied = applyTheme(storedMode);
  if (store) store(storedMode).catch(() => undefined);
  return applied;
}

export function initTheme(mode: ThemeMode): void {
  storedMode = normaliseThemeMode(mode);
  applyTheme(storedMode);
  try {
    window.matchMedia(darkQuery).addEventListener("change", () => applyTheme(storedMode));
  } catch {
    // Without a reported preference, `system` stays light.
  }
}
