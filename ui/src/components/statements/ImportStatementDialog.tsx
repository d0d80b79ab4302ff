import { memo } from "preact/compat";
import { useCallback, useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { Button } from "../Button";
import { ModalDialog } from "../ModalDialog";
import { t } from "../../i18n";
import type { CsvMapping, DateOrder, ImportLineView, ImportPreviewView, PreviewArgs } from "./api";
import "./statements.css";
import { Field } from "../Field";

export interface ChosenStatement {
  token: string;
  preview: ImportPreviewView;
}

/**
 * Asks the host to open its file dialog and read the chosen statement for the
 * account; gives the dialog's model, or null when the user cancelled. A file
 * that cannot be imported gives its French reason as `error`.
 */
export async function chooseStatement(accountId: string): Promise<ChosenStatement | { error: string } | null> {
  const answer = await api.command("chooseStatement", { accountId });
  if (!answer.ok) return { error: answer.error };
  if (answer.outcome !== "done" || !answer.token || !answer.preview) return null;
  return { token: answer.token, preview: answer.preview };
}

const mappingRoles: { role: keyof CsvMapping; key: string }[] = [
  { role: "date", key: "statements.columnDate" },
  { role: "label", key: "statements.columnLabel" },
  { role: "amount", key: "statements.columnAmount" },
  { role: "debit", key: "statements.columnDebit" },
  { role: "credit", key: "statements.columnCredit" },
];

const noMapping: CsvMapping = { date: -1, label: -1, amount: -1, debit: -1, credit: -1 };

function selectionOf(preview: ImportPreviewView): Map<number, boolean> {
  return new Map(preview.lines.map((line) => [line.number, line.selected]));
}

/** One line of the statement; drawn again only when it or its box changes, so that a long statement stays quick to tick. */
const ImportRow = memo(function ImportRow({
  line,
  selected,
  onToggle,
}: {
  line: ImportLineView;
  selected: boolean;
  onToggle: (number: number, selected: boolean) => void;
}) {
  return (
    <tr class={`statement-row is-${line.status}`}>
      <td>
        <input
          type="checkbox"
          aria-label={`${t("statements.select")} ${line.label}`}
          checked={selected}
          onChange={(event) => onToggle(line.number, event.currentTarget.checked)}
        />
      </td>
      <td class="statement-date">{line.dateText}</td>
      <td class="statement-label">
        {line.label}
        {line.operationLabel && (
          <span class="muted statement-operation">{`${line.operationDateText} · ${line.operationLabel}`}</span>
        )}
      </td>
      <td class={`statement-amount${line.income ? " is-income" : ""}`}>
        <span class="amount">{line.amountText}</span>
      </td>
      <td class="statement-category">{line.categoryName || "—"}</td>
      <td>
        <span class={`statement-status is-${line.status}`}>{line.statusText}</span>
      </td>
    </tr>
  );
});

/** "Importer un relevé": what the file holds, matched against the account, imported on the user's word. */
export function ImportStatementDialog({ chosen, onClose }: { chosen: ChosenStatement; onClose: () => void }) {
  const [preview, setPreview] = useState(chosen.preview);
  const [selection, setSelection] = useState(() => selectionOf(chosen.preview));
  const [markChecked, setMarkChecked] = useState(true);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => setSelection(selectionOf(preview)), [preview]);
  // The focus starts on the account, the first choice, never on the import itself.
  const accountRef = useRef<HTMLSelectElement>(null);
  useEffect(() => accountRef.current?.focus(), []);
  const toggle = useCallback(
    (number: number, selected: boolean) => setSelection((current) => new Map(current).set(number, selected)),
    [],
  );

  const args = (patch: Partial<PreviewArgs> = {}): PreviewArgs => ({
    token: chosen.token,
    accountId: preview.accountId,
    statementIndex: preview.statementIndex,
    dateOrder: preview.dateOrder,
    mapping: preview.mapping,
    ...patch,
  });

  const reread = async (patch: Partial<PreviewArgs>) => {
    setBusy(true);
    setError(null);
    try {
      const answer = await api.command("previewStatement", args(patch));
      if (!answer.ok) setError(answer.error);
      else if (answer.preview) setPreview(answer.preview);
    } finally {
      setBusy(false);
    }
  };

  const close = () => {
    void api.command("closeStatement", { token: chosen.token });
    onClose();
  };

  const count = preview.lines.filter((line) => selection.get(line.number)).length;
  const apply = async () => {
    setBusy(true);
    setError(null);
    try {
      const answer = await api.command("importStatement", {
        ...args(),
        markChecked,
        lines: preview.lines.map((line) => ({
          number: line.number,
          selected: selection.get(line.number) ?? false,
          categoryId: line.categoryId,
        })),
      });
      if (answer.ok) onClose();
      else setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  return (
    <ModalDialog
      title={t("statements.import")}
      titleId="statement-import-title"
      boxClass="statement-import-box"
      onClose={close}
    >
      <div class="statement-import">
        <p class="statement-file">
          <span class="file-name">{preview.fileName}</span>
          <span class="statement-format">{preview.format}</span>
          {preview.periodText && <span class="muted">{preview.periodText}</span>}
        </p>
        <div class="statement-fields">
          {preview.statements.length > 1 && (
            <Field label={t("statements.fileAccount")}>
              <select
                class="input"
                value={String(preview.statementIndex)}
                disabled={busy}
                onChange={(event) => void reread({ statementIndex: Number(event.currentTarget.value) })}
              >
                {preview.statements.map((statement) => (
                  <option key={statement.index} value={String(statement.index)}>
                    {statement.account || String(statement.index + 1)}
                  </option>
                ))}
              </select>
            </Field>
          )}
          <Field label={t("statements.account")}>
            <select
              ref={accountRef}
              class="input"
              value={preview.accountId}
              disabled={busy}
              onChange={(event) => void reread({ accountId: event.currentTarget.value })}
            >
              {preview.accounts.map((account) => (
                <option key={account.id} value={account.id}>
                  {account.name}
                </option>
              ))}
            </select>
          </Field>
          {preview.dateOrderAmbiguous && (
            <Field label={t("statements.dateOrder")}>
              <select
                class="input"
                value={preview.dateOrder}
                disabled={busy}
                onChange={(event) => void reread({ dateOrder: event.currentTarget.value as DateOrder })}
              >
                <option value="dayFirst">{t("statements.dayFirst")}</option>
                <option value="monthFirst">{t("statements.monthFirst")}</option>
              </select>
              <span class="muted">{t("statements.dateOrderAsk")}</span>
            </Field>
          )}
        </div>
        {(preview.needsMapping || preview.mapping) && (
          <fieldset class="statement-mapping">
            <legend>{t("statements.mappingAsk")}</legend>
            {mappingRoles.map(({ role, key }) => (
              <Field key={role} label={t(key)}>
                <select
                  class="input"
                  value={String((preview.mapping ?? noMapping)[role])}
                  disabled={busy}
                  onChange={(event) =>
                    void reread({
                      mapping: { ...(preview.mapping ?? noMapping), [role]: Number(event.currentTarget.value) },
                    })
                  }
                >
                  <option value="-1">{t("statements.columnNone")}</option>
                  {preview.columns.map((column, index) => (
                    <option key={index} value={String(index)}>
                      {`${index + 1} · ${column}`}
                    </option>
                  ))}
                </select>
              </Field>
            ))}
          </fieldset>
        )}
        <p class="statement-counts" aria-live="polite">
          {preview.countsText}
        </p>
        {preview.closingBalanceText && (
          <p class="statement-balances">
            <span>{preview.closingBalanceText}</span>
            {preview.accountBalanceText && <span class="muted">{preview.accountBalanceText}</span>}
          </p>
        )}
        <div class="statement-table-wrap">
          <table class="statement-table">
            <tbody>
              {preview.lines.map((line) => (
                <ImportRow key={line.number} line={line} selected={selection.get(line.number) ?? false} onToggle={toggle} />
              ))}
            </tbody>
          </table>
        </div>
        {preview.ignored.length > 0 && (
          <ul class="statement-ignored">
            {preview.ignored.map((line) => (
              <li key={line.number} class="muted">
                {line.text}
              </li>
            ))}
          </ul>
        )}
        <label class="statement-check">
          <input type="checkbox" checked={markChecked} onChange={(event) => setMarkChecked(event.currentTarget.checked)} />
          {t("statements.markChecked")}
        </label>
        <p class="form-error" role="alert">
          {error ?? ""}
        </p>
        <div class="dialog-actions">
          <Button variant="secondary" onClick={close}>
            {t("common.cancel")}
          </Button>
          <Button disabled={busy || count === 0} onClick={() => void apply()}>
            {count === 1 ? t("statements.applyOne") : t("statements.apply", { count })}
          </Button>
        </div>
      </div>
    </ModalDialog>
  );
}
