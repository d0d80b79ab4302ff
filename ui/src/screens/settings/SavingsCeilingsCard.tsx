import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { Button } from "../../components/Button";
import { selectOnPress } from "../../components/FormattedField";
import { useView } from "../../useView";
import type { SavingsCeilingsView } from "./savingsApi";
import "./ceilings.css";

/** What the card compares to know that the stored ceilings changed. */
function storedKey(view: SavingsCeilingsView): string {
  return JSON.stringify([view.products.map((line) => line.text), view.dateLine]);
}

function fieldTexts(view: SavingsCeilingsView): Record<string, string> {
  return Object.fromEntries(view.products.map((line) => [line.key, line.text]));
}

export function SavingsCeilingsCard() {
  const view = useView("savingsCeilings", {});
  const [texts, setTexts] = useState<Record<string, string>>({});
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const seen = useRef<string | null>(null);
  // The field being typed in, which a change of the stored ceilings leaves alone.
  const typing = useRef<string | null>(null);
  const latest = useRef(view);
  latest.current = view;

  // The fields start again from the document, and the notice goes, whenever
  // the stored ceilings change (a refresh, an undo, another file, the commit
  // of the field just left), except the field being typed in.
  useEffect(() => {
    if (!view) return;
    const key = storedKey(view);
    if (seen.current === key) return;
    seen.current = key;
    const stored = fieldTexts(view);
    setTexts((all) => {
      const field = typing.current;
      return field !== null && field in all ? { ...stored, [field]: all[field]! } : stored;
    });
    setFailed(false);
  }, [view]);

  if (!view) return null;

  const commit = async (product: string) => {
    const typed = texts[product] ?? "";
    const answer = await api.command("setCeiling", { product, text: typed });
    // A text that changed nothing goes back to the stored ceiling at once; a
    // change comes back through the view.
    if (!answer.ok || answer.changed === false) {
      const current = latest.current;
      const stored = current?.products.find((line) => line.key === product)?.text ?? "";
      setTexts((all) => ({ ...all, [product]: stored }));
    }
  };

  const refresh = async () => {
    setBusy(true);
    setFailed(false);
    try {
      const answer = await api.command("refreshCeilings", {});
      if (!answer.ok) setFailed(true);
    } catch {
      setFailed(true);
    } finally {
      setBusy(false);
    }
  };

  return (
    <section class="card ceilings-card" aria-labelledby="ceilings-title" aria-busy={busy}>
      <h2 id="ceilings-title" class="card-title">
        {view.title}
      </h2>
      <p class="muted">{view.lead}</p>
      <div class="ceilings-grid">
        {view.products.map((line) => {
          const id = `ceiling-${line.key}`;
          return (
            <div key={line.key} class="ceilings-row">
              <label for={id}>{line.label}</label>
              <span class="amount-input">
                <input
                  id={id}
                  class="input"
                  type="text"
                  inputMode="decimal"
                  autoComplete="off"
                  disabled={busy}
                  value={texts[line.key] ?? line.text}
                  onInput={(event) => {
                    const text = event.currentTarget.value;
                    setTexts((all) => ({ ...all, [line.key]: text }));
                  }}
                  onFocus={(event) => {
                    typing.current = line.key;
                    event.currentTarget.select();
                  }}
                  onMouseDown={selectOnPress}
                  onKeyDown={(event) => {
                    if (event.key === "Enter") event.currentTarget.blur();
                  }}
                  onBlur={() => {
                    if (typing.current === line.key) typing.current = null;
                    void commit(line.key);
                  }}
                />
                <span class="amount-affix" aria-hidden="true">
                  {"\u00a0€"}
                </span>
              </span>
            </div>
          );
        })}
      </div>
      <p class="muted small ceilings-date">{view.dateLine}</p>
      <div class="ceilings-actions">
        <Button variant="secondary" disabled={busy} onClick={() => void refresh()}>
          {busy && <span class="spinner" aria-hidden="true" />}
          {view.refreshText}
        </Button>
      </div>
      {failed && (
        <p class="notice notice-error" role="alert">
          {view.failedText}
        </p>
      )}
    </section>
  );
}
