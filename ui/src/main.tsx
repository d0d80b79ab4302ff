import { render } from "preact";
// The shared rules come first so that each screen's own rules, bundled after
// them, win over the generic ones they refine (.account-card over .card).
import "./styles.css";
import { api } from "./api/client";
import { takeTokenFromAddress } from "./api/token";
import { App } from "./app";
import { setCatalogue } from "./i18n";
import { initTheme } from "./theme";

async function start(): Promise<void> {
  takeTokenFromAddress();
  const boot = await api.boot();
  setCatalogue(boot.texts);
  initTheme(boot.themeMode);
  document.documentElement.dataset["platform"] = boot.platform;
  const root = document.getElementById("app");
  if (root) render(<App platform={boot.platform} />, root);
}

void start();
