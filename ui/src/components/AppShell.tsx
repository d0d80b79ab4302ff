import type { ComponentChildren, JSX } from "preact";
import { useEffect } from "preact/hooks";
import { api } from "../api/client";
import { t } from "../i18n";
import { navigate, type Location } from "../router";
import { useView } from "../useView";
import { FailureNotice } from "./FailureNotice";
import { AccountsIcon, RedoIcon, SettingsIcon, SituationIcon, UndoIcon } from "./icons";
import "./AppShell.css";

export interface NavItem {
  to: string;
  labelKey: string;
  Icon: (props: { size?: number }) => JSX.Element;
  isActive: (location: Location) => boolean;
}

export const navItems: NavItem[] = [
  {
    to: "/accounts",
    labelKey: "nav.accounts",
    Icon: AccountsIcon,
    isActive: ({ pathname }) => pathname === "/accounts" || pathname.startsWith("/accounts/"),
  },
  {
    to: "/situation",
    labelKey: "nav.situation",
    Icon: SituationIcon,
    isActive: ({ pathname }) => pathname === "/situation",
  },
  {
    to: "/settings",
    labelKey: "nav.settings",
    Icon: SettingsIcon,
    isActive: ({ pathname }) => pathname === "/settings",
  },
];

function onNavClick(event: MouseEvent, item: NavItem, location: Location): void {
  if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) {
    return;
  }
  event.preventDefault();
  // Leaving the categories anchor of the settings screen replaces the entry.
  const replace = item.to === "/settings" && location.pathname === "/settings" && location.hash === "#categories";
  navigate(item.to, { replace });
}

/**
 * True when the key goes to a field in which text is being typed: its own
 * Ctrl+Z undoes the typing. Drop-downs and date fields (which read what is
 * typed as a whole date) take the program's undo.
 */
function inTextField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  if (!(target instanceof HTMLInputElement) || target.hasAttribute("data-date-field")) return false;
  return !["button", "checkbox", "radio", "submit", "reset", "range", "color", "file"].includes(target.type);
}

/** True when the key goes to a modal layer, whose fields are not yet the document's. */
function inModalLayer(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest('[aria-modal="true"]') !== null;
}

/** The history command a key press asks for: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. */
function historyCommand(event: KeyboardEvent): "undo" | "redo" | null {
  if (!(event.ctrlKey || event.metaKey) || event.altKey) return null;
  const key = event.key.toLowerCase();
  if (key === "z") return event.shiftKey ? "redo" : "undo";
  if (key === "y" && !event.shiftKey) return "redo";
  return null;
}

function HistoryButtons() {
  const history = useView("history", {});
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const command = historyCommand(event);
      if (command === null || event.defaultPrevented || inTextField(event.target)) return;
      // Elsewhere the browser's own undo would take back typing in another
      // field (a dialog's name after a drop-down was changed); inside a
      // dialog nothing is undone, outside it the program's history is.
      event.preventDefault();
      if (inModalLayer(event.target)) return;
      void api.run(command, {});
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
  if (!history) return null;
  return (
    <div class="history-buttons">
      <button
        type="button"
        class="history-button"
        aria-label={history.undoText}
        title={history.undoTitle}
        disabled={!history.canUndo}
        onClick={() => void api.run("undo", {})}
      >
        <UndoIcon />
      </button>
      <button
        type="button"
        class="history-button"
        aria-label={history.redoText}
        title={history.redoTitle}
        disabled={!history.canRedo}
        onClick={() => void api.run("redo", {})}
      >
        <RedoIcon />
      </button>
    </div>
  );
}

export function AppShell({ location, children }: { location: Location; children: ComponentChildren }) {
  return (
    <div class="app-shell">
      <nav class="sidebar" aria-label={t("appName")}>
        {navItems.map((item) => {
          const active = item.isActive(location);
          return (
            <a
              key={item.to}
              href={item.to}
              class={`nav-item${active ? " active" : ""}`}
              aria-current={active ? "page" : undefined}
              onClick={(event) => onNavClick(event, item, location)}
            >
              <span class="nav-icon">
                <item.Icon size={26} />
              </span>
              <span class="nav-label">{t(item.labelKey)}</span>
            </a>
          );
        })}
        <HistoryButtons />
      </nav>
      <main class="main-area" id="main-area">
        {children}
      </main>
      <FailureNotice />
    </div>
  );
}
