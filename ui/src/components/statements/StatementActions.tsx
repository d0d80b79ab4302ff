import { useState } from "preact/hooks";
import { api } from "../../api/client";
import { Button } from "../Button";
import { rememberDialogOpener } from "../dialogOpener";
import { ModalDialog } from "../ModalDialog";
import { t } from "../../i18n";
import type { ExportArgs } from "./api";
import { chooseStatement, ImportStatementDialog, type ChosenStatement } from "./ImportStatementDialog";
import { Field } from "../Field";

/** The button "Importer un relevé" with its dialog; `accountId` is the account shown, or "" for none. */
export function ImportStatementButton({ accountId }: { accountId: string }) {
  const [chosen, setChosen] = useState<ChosenStatement | null>(null);
  const [message, setMessage] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const open = async (event: MouseEvent) => {
    rememberDialogOpener(event.currentTarget);
    setBusy(true);
    setMessage(null);
    try {
      const answer = await chooseStatement(accountId);
      if (answer && "error" in answer) setMessage(answer.error);
      else setChosen(answer);
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <Button
        variant="secondary"
        class="statement-import-button"
        disabled={busy}
        title={t("statements.importTooltip")}
        aria-label={t("statements.import")}
        onClick={(event) => void open(event)}
      >
        {t("statements.import")}
      </Button>
      {message && (
        <p class="form-error statement-message" role="alert" onClick={() => setMessage(null)}>
          {message}
        </p>
      )}
      {chosen && <ImportStatementDialog chosen={chosen} onClose={() => setChosen(null)} />}
    </>
  );
}

const formats: { id: ExportArgs["format"]; text: string }[] = [
  { id: "csv", text: "CSV" },
  { id: "qif", text: "QIF" },
  { id: "ofx", text: "OFX" },
];

/** "Exporter": the operations of the list as filtered, in the format chosen, where the user says. */
export function ExportButton({ args }: { args: Omit<ExportArgs, "format"> }) {
  const [open, setOpen] = useState(false);
  const [format, setFormat] = useState<ExportArgs["format"]>("csv");
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);
  const run = async () => {
    // The save dialog takes the place of this one.
    setOpen(false);
    setBusy(true);
    try {
      const answer = await api.command("exportOperations", { ...args, format });
      if (!answer.ok) {
        setMessage({ text: answer.error, failed: true });
        return;
      }
      if (answer.outcome === "done" && answer.message) setMessage({ text: answer.message, failed: false });
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      <Button
        variant="secondary"
        title={t("statements.exportTooltip")}
        disabled={busy}
        onClick={(event) => {
          rememberDialogOpener(event.currentTarget);
          setMessage(null);
          setOpen(true);
        }}
      >
        {t("statements.export")}
      </Button>
      {message && !open && (
        <p
          class={message.failed ? "form-error statement-message" : "muted statement-message"}
          role={message.failed ? "alert" : "status"}
          onClick={() => setMessage(null)}
        >
          {message.text}
        </p>
      )}
      {open && (
        <ModalDialog title={t("statements.exportTitle")} titleId="statement-export-title" onClose={() => setOpen(false)}>
          <form
            class="form"
            onSubmit={(event) => {
              event.preventDefault();
              void run();
            }}
          >
            <Field label={t("statements.exportFormat")}>
              <select
                class="input"
                value={format}
                onChange={(event) => setFormat(event.currentTarget.value as ExportArgs["format"])}
              >
                {formats.map((choice) => (
                  <option key={choice.id} value={choice.id}>
                    {choice.text}
                  </option>
                ))}
              </select>
            </Field>
            <div class="dialog-actions">
              <Button variant="secondary" onClick={() => setOpen(false)}>
                {t("common.cancel")}
              </Button>
              <Button type="submit" disabled={busy}>
                {t("statements.export")}
              </Button>
            </div>
          </form>
        </ModalDialog>
      )}
    </>
  );
}
