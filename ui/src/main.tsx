import { render } from "preact";
import { api } from "./api/client";
import { takeTokenFromAddress } from "./api/token";
import { App } from "./app";
import { setCatalogue } from "./i18n";
import { initTheme } from "./theme";
import "./styles.css";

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
