// Screens whose content the host does not serve yet: their headers, drawn at
// once so that the shell shows.
import { useEffect } from "preact/hooks";
import { EmptyState } from "../components/EmptyState";
import { PageHeader } from "../components/PageHeader";
import { t } from "../i18n";
import { markFirstViewLoaded } from "../useView";

function useShown(): void {
  useEffect(() => markFirstViewLoaded(), []);
}

export function AccountsScreen() {
  useShown();
  return (
    <div class="page">
      <PageHeader title={t("accounts.allTitle")} />
      <EmptyState title={t("accounts.emptyTitle")} body={t("accounts.emptyBody")} />
    </div>
  );
}

export function SituationScreen() {
  useShown();
  return (
    <div class="page">
      <PageHeader title={t("situation.title")} />
    </div>
  );
}
