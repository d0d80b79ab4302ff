import { useEffect } from "preact/hooks";
import type { Platform } from "./api/endpoints";
import { AppShell } from "./components/AppShell";
import { FileDialogHost } from "./components/FileDialogHost";
import { navigate, resolveRoute, useLocation } from "./router";
import { AccountDialog } from "./screens/accounts/AccountDialog";
import { AccountsScreen } from "./screens/accounts/AccountsScreen";
import { AccountScreen } from "./screens/account/AccountScreen";
import { CreditCalendarScreen } from "./screens/credit/CreditCalendarScreen";
import { CreditScreen } from "./screens/credit/CreditScreen";
import { SettingsScreen } from "./screens/settings/SettingsScreen";
import { SituationScreen } from "./screens/situation/SituationScreen";
import { useFirstViewLoaded } from "./useView";

// The screens compose here, so that none imports another: a loan's account
// shows the credit screen, which edits the loan with the accounts' dialog.
function LoanScreen({ accountId }: { accountId: string }) {
  return <CreditScreen accountId={accountId} editDialog={AccountDialog} />;
}

export function App({ platform }: { platform: Platform }) {
  const location = useLocation();
  const route = resolveRoute(location.pathname);
  const ready = useFirstViewLoaded();

  useEffect(() => {
    if (route.screen === "redirect") navigate(route.to, { replace: true });
  }, [route.screen === "redirect" ? route.to : null, location.pathname]);

  let screen = null;
  switch (route.screen) {
    case "accounts":
      screen = <AccountsScreen />;
      break;
    case "credits":
      screen = <CreditCalendarScreen />;
      break;
    case "account":
      // Another account shown while the screen stays open keeps the screen's state.
      screen = <AccountScreen accountId={route.accountId} loanScreen={LoanScreen} />;
      break;
    case "situation":
      screen = <SituationScreen />;
      break;
    case "settings":
      screen = <SettingsScreen />;
      break;
    case "redirect":
      screen = null;
      break;
  }

  // Nothing shows until the first screen has its view; the screen is mounted
  // meanwhile so that it can read it.
  return (
    <div class="app-root" hidden={!ready}>
      <AppShell location={location}>{screen}</AppShell>
      {/* The desktop host shows its own file chooser; the browser needs ours. */}
      {platform === "browser" && <FileDialogHost />}
    </div>
  );
}
