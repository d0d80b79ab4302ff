// In browser mode the host prints the page's address with a per-run token in
// its fragment (#token=…). The page keeps the token for its tab only and takes
// it out of the address so that it is not left in the history or shared.

const storageKey = "calepa.token";
let token: string | null = null;

export function takeTokenFromAddress(): void {
  const match = /^#token=([^&]*)/.exec(window.location.hash);
  if (match) {
    token = decodeURIComponent(match[1] ?? "");
    try {
      window.sessionStorage.setItem(storageKey, token);
    } catch {
      // Without session storage the token lives as long as this page.
    }
    const { pathname, search } = window.location;
    window.history.replaceState(window.history.state, "", pathname + search);
    return;
  }
  try {
    token = window.sessionStorage.getItem(storageKey);
  } catch {
    token = null;
  }
}

export function apiToken(): string | null {
  return token;
}
