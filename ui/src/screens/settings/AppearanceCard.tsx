import { useState } from "preact/hooks";
import { api } from "../../api/client";
import type { ThemeMode } from "../../api/endpoints";
import { t } from "../../i18n";
import { setThemeMode } from "../../theme";
import "./appearance.css";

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
        {choices.map((choice) => {
          const id = `theme-mode-${choice.value}`;
          return (
            <div key={choice.value} class={`choice${mode === choice.value ? " current" : ""}`}>
              <input
                id={id}
                type="radio"
                name="theme-mode"
                value={choice.value}
                checked={mode === choice.value}
                aria-describedby={choice.helpKey ? `${id}-help` : undefined}
                onChange={() => choose(choice.value)}
              />
              <span class="choice-text">
                <label for={id}>{t(choice.labelKey)}</label>
                {choice.helpKey && (
                  <span id={`${id}-help`} class="muted small">
                    {t(choice.helpKey)}
                  </span>
                )}
              </span>
            </div>
          );
        })}
      </div>
    </section>
  );
}
