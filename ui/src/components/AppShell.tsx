import type { ComponentChildren, JSX } from "preact";
import { t } from "../i18n";
import { navigate, type Location } from "../router";
import { AccountsIcon, SettingsIcon, SituationIcon } from "./icons";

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
      </nav>
      <main class="main-area" id="main-area">
        {children}
      </main>
    </div>
  );
}
