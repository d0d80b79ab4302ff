import { useEffect, useRef } from "preact/hooks";
import { PageHeader } from "../../components/PageHeader";
import { t } from "../../i18n";
import { useLocation } from "../../router";
import { useView } from "../../useView";
import { AppearanceCard } from "./AppearanceCard";
import { SavingsCeilingsCard } from "./SavingsCeilingsCard";
import { BackupsCard } from "./backups/BackupsCard";
import { CategoriesCard } from "./categories/CategoriesCard";
import { StorageCard } from "./StorageCard";

export function SettingsScreen() {
  const view = useView("settings", {});
  const { hash } = useLocation();
  const titleRef = useRef<HTMLHeadingElement>(null);
  const previousHash = useRef(hash);

  useEffect(() => {
    // Leaving the categories anchor brings the page's top back into view.
    if (previousHash.current === "#categories" && hash !== "#categories") {
      titleRef.current?.focus({ preventScroll: true });
      document.getElementById("main-area")?.scrollTo({ top: 0 });
    }
    previousHash.current = hash;
  }, [hash]);

  if (!view) return null;
  return (
    <div class="page">
      <PageHeader title={t("settings.title")} subtitle={t("settings.leadDesktop")} titleRef={titleRef} />
      <div class="card-stack">
        <AppearanceCard initialMode={view.themeMode} />
        <StorageCard view={view} />
        <SavingsCeilingsCard />
        <BackupsCard />
        <CategoriesCard />
      </div>
    </div>
  );
}
