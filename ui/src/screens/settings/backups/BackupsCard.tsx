import { useState } from "preact/hooks";
import { api } from "../../../api/client";
import { Button } from "../../../components/Button";
import { ConfirmDialog } from "../../../components/ConfirmDialog";
import { rememberDialogOpener } from "../../../components/dialogOpener";
import { t } from "../../../i18n";
import { useView } from "../../../useView";
import type { BackupRowView } from "./api";
import "./backups-card.css";

export function BackupsCard() {
  const view = useView("backups", {});
  const [confirming, setConfirming] = useState<BackupRowView | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const restore = async (row: BackupRowView) => {
    setBusy(true);
    setError(null);
    try {
      const answer = await api.command("restoreBackup", { name: row.name });
      if (!answer.ok) setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="card backups-card" aria-labelledby="backups-title">
      <h2 id="backups-title" class="card-title">
        {t("backups.title")}
      </h2>
      <p class="muted">{t("backups.lead")}</p>
      {view && (
        <p class="backups-document">
          {view.document === null
            ? t("backups.ofLocal")
            : t("backups.ofFile", { name: view.document })}
        </p>
      )}
      {view && view.backups.length === 0 && <p class="muted">{t("backups.empty")}</p>}
      {view && view.backups.length > 0 && (
        <div class="backups-table-wrap">
        <table class="backups-table" aria-labelledby="backups-title">
          <thead>
            <tr>
              <th scope="col">{t("backups.date")}</th>
              <th scope="col">{t("backups.time")}</th>
              <th scope="col" class="backups-number">
                {t("backups.operationsTitle")}
              </th>
              <th scope="col" class="backups-number">
                {t("backups.size")}
              </th>
              <th scope="col">
                <span class="visually-hidden">{t("backups.restore")}</span>
              </th>
            </tr>
          </thead>
          <tbody>
            {view.backups.map((row) => (
              <tr key={row.name}>
                <td>
                  {row.date}
                  {row.before && <span class="backups-kind">{t("backups.before")}</span>}
                </td>
                <td>{row.time}</td>
                <td class="backups-number">
                  {row.readable ? row.operations : <span class="backups-unreadable">{t("backups.unreadable")}</span>}
                </td>
                <td class="backups-number">{row.size}</td>
                <td class="backups-action">
                  <Button
                    variant="secondary"
                    disabled={busy || !row.readable}
                    aria-label={t("backups.restoreAria", { date: row.date, time: row.time })}
                    onClick={(event) => {
                      rememberDialogOpener(event.currentTarget);
                      setConfirming(row);
                    }}
                  >
                    {t("backups.restore")}
                  </Button>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        </div>
      )}
      {error && (
        <p class="notice notice-error" role="alert">
          {error}
        </p>
      )}
      {confirming && (
        <ConfirmDialog
          title={t("backups.confirmTitle")}
          message={t("backups.confirm", { date: confirming.date, time: confirming.time })}
          onCancel={() => setConfirming(null)}
          onConfirm={() => {
            const row = confirming;
            setConfirming(null);
            void restore(row);
          }}
        />
      )}
    </section>
  );
}
