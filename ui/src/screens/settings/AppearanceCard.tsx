import { useState } from "preact/hooks";
import { api } from "../../api/client";
import type { ThemeMode } from "../../api/endpoints";
import { t } from "../../i18n";
import { setThemeMode } from "../../theme";

const choices: { value: ThemeMode; labelKey: string; helpKey?: string }[] = [
  { value: "light", labelKey: "settings.appearanceLight" },
  { value: "dark", labelKey: "settings.appearanceDark" },
  { value: "system", labelKey: "settings.appearanceSystem", helpKey: "settings.appearanceSystemHelp" },
];

export function AppearanceCard({ initialMode }: { initialMode: ThemeMode }) {
  const [mode, setMode] = useState<ThemeMode>(initialMode);

  const choose = (next: ThemeMode) => {
    setMode(next);
    setThemeMode(next, (m) => api.command("setTheme", { mode: m }));
  };

  return (
    <section class="card" aria-labelledby="appearance-title">
      <h2 id="appearance-title" class="card-title">
        {t("settings.appearanceTitle")}
      </h2>
      <div class="choice-group" role="radiogroup" aria-labelledby="appearance-title">
        {choices.map((choice) => (
          <label key={choice.value} class={`choice${mode === choice.value ? " current" : ""}`}>
            <input
              type="radio"
              name="theme-mode"
              value={choice.value}
              checked={mode === choice.value}
              onChange={() => choose(choice.value)}
            />
            <span class="choice-text">
              <span>{t(choice.labelKey)}</span>
              {choice.helpKey && <span class="muted small">{t(choice.helpKey)}</span>}
            </span>
          </label>
        ))}
      </div>
    </section>
  );
}
