import { useEffect, useState } from "preact/hooks";

// History-based routing: addresses are ordinary paths, resolved here. The
// host serves the page for every path that is neither an asset nor the API.

export interface Location {
  pathname: string;
  hash: string;
}

type Listener = () => void;
const listeners = new Set<Listener>();

function notify(): void {
  for (const listener of [...listeners]) listener();
}

window.addEventListener("popstate", notify);
window.addEventListener("hashchange", notify);

export function currentLocation(): Location {
  return { pathname: window.location.pathname, hash: window.location.hash };
}

/** What a screen is told about how it was reached; kept with the history entry. */
export interface NavigationState {
  /** The credit screen was opened from the credit calendar. */
  fromCreditCalendar?: boolean;
}

/**
 * Goes to an address inside the page; `replace` takes the place of the
 * current entry; `state` goes with the new entry.
 */
export function navigate(to: string, options: { replace?: boolean; state?: NavigationState } = {}): void {
  const target = new URL(to, window.location.href);
  const next = target.pathname + target.search + target.hash;
  const here = window.location.pathname + window.location.search + window.location.hash;
  if (next === here && !options.replace) return;
  const state = options.state ?? null;
  if (options.replace) window.history.replaceState(state, "", next);
  else window.history.pushState(state, "", next);
  notify();
}

/** Follows an in-page link, leaving modified clicks (new tab, new window) to the browser. */
export function followLink(event: MouseEvent, to: string): void {
  if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  event.preventDefault();
  navigate(to);
}

/** The state of the current history entry. */
export function navigationState(): NavigationState {
  const state: unknown = window.history.state;
  return state !== null && typeof state === "object" ? (state as NavigationState) : {};
}

export function useLocation(): Location {
  const [location, setLocation] = useState(currentLocation);
  useEffect(() => {
    const listener = () => setLocation(currentLocation());
    listeners.add(listener);
    return () => {
      listeners.delete(listener);
    };
  }, []);
  return location;
}

export type Route =
  | { screen: "accounts" }
  | { screen: "credits" }
  | { screen: "account"; accountId: string }
  | { screen: "situation" }
  | { screen: "settings" }
  | { screen: "redirect"; to: string };

/** The screen for a path, or the address that replaces it. */
export function resolveRoute(pathname: string): Route {
  switch (pathname) {
    case "/accounts":
      return { screen: "accounts" };
    case "/accounts/credits":
      return { screen: "credits" };
    case "/situation":
      return { screen: "situation" };
    case "/settings":
      return { screen: "settings" };
    case "/categories":
      return { screen: "redirect", to: "/settings#categories" };
  }
  const account = /^\/accounts\/([^/]+)$/.exec(pathname);
  if (account) return { screen: "account", accountId: decodeURIComponent(account[1] ?? "") };
  return { screen: "redirect", to: "/accounts" };
}
