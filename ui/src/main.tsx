import { render } from "preact";
// The shared rules come first, then each component's (imported by the
// component), so that each screen's own rules, bundled after them, win over
// the generic ones they refine (.account-card over .card).
import "./styles.css";
import { api, listenToHost } from "./api/client";
import { takeTokenFromAddress } from "./api/token";
import { App } from "./app";
import { setCatalogue } from "./i18n";
import { initTheme } from "./theme";

// Shown when the host cannot be reached at start, before its catalogue of
// texts is known, so written here rather than taken from the catalogue.
function showStartFailure(): void {
  const root = document.getElementById("app");
  if (!root) return;
  root.innerHTML =
    '<div class="start-failure" role="alert"><p>Calepa ne répond pas : l’écran n’a pas pu être lu.</p>' +
    '<button type="button" class="btn btn-primary">Réessayer</button></div>';
  root.querySelector("button")?.addEventListener("click", () => location.reload());
}

async function start(): Promise<void> {
  takeTokenFromAddress();
  let boot;
  try {
    boot = await api.boot();
  } catch {
    showStartFailure();
    return;
  }
  setCatalogue(boot.texts);
  listenToHost(boot.platform);
  initTheme(boot.themeMode);
  document.documentElement.dataset["platform"] = boot.platform;
  const root = document.getElementById("app");
  if (root) render(<App platform={boot.platform} />, root);
}

void start();
