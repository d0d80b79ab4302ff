import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { api } from "../../../api/client";
import type { CategoryOptionGroup } from "../../../components/categories";
import { DateField } from "../../../components/DateField";
import { CheckIcon } from "../../../components/icons";
import { t } from "../../../i18n";
import type { AccountScreenView, LabelSuggestionsView } from "../api";
import { internalTransferCategoryId } from "./OperationRow";
import { SuggestionList } from "./SuggestionList";

type OperationType = "expense" | "income";

interface Entry {
  date: string;
  label: string;
  categoryId: string;
  destinationAccountId: string;
  type: OperationType;
  /** The amount as typed. */
  amount: string;
}

/** The host's reading of one typed amount: whole cents, or null when it is not an amount. */
interface AmountReading {
  text: string;
  cents: number | null;
}

/** Who chose the entry's category: nobody, the user, or the label's suggestion. */
type CategorySource = "none" | "user" | "suggested";

interface ComposeState {
  entry: Entry;
  source: CategorySource;
  /** The suggestion list was closed (Escape, or a suggestion taken) since the last keystroke. */
  dismissed: boolean;
  /** The entry chosen with the arrow keys, or -1. */
  active: number;
}

function initialState(today: string): ComposeState {
  return {
    entry: { date: today, label: "", categoryId: "", destinationAccountId: "", type: "expense", amount: "" },
    source: "none",
    dismissed: false,
    active: -1,
  };
}

/** The host's suggestions for a typed label, with the folded forms it compares them in. */
type Suggestions = Pick<LabelSuggestionsView, "suggestions" | "folded" | "foldedQuery">;

const noSuggestions: Suggestions = { suggestions: [], folded: [], foldedQuery: "" };

function hasOption(groups: readonly CategoryOptionGroup[], id: string): boolean {
  return groups.some((group) => group.options.some((option) => option.value === id));
}

export interface ComposeLineProps {
  screen: AccountScreenView;
  accountId: string;
  /** Called when an operation or a transfer is handed to the host. */
  onCreated: () => void;
}

const listId = "compose-label-suggestions";

/** The line under the list where new operations and internal transfers are typed. */
export function ComposeLine({ screen, accountId, onCreated }: ComposeLineProps) {
  const [state, setState] = useState(() => initialState(screen.today));
  const [suggested, setSuggested] = useState<Suggestions>(noSuggestions);
  const { suggestions } = suggested;
  const [labelFocused, setLabelFocused] = useState(false);
  const dateRef = useRef<HTMLInputElement>(null);
  const labelRef = useRef<HTMLInputElement>(null);
  const categoryRef = useRef<HTMLSelectElement>(null);
  // Set when a suggestion is taken with Enter: the blur that follows suggests nothing.
  const takenByKeyboard = useRef(false);
  const focusCategoryNext = useRef(false);
  const saveRef = useRef<HTMLButtonElement>(null);
  // The state as last drawn, for the decisions taken once the host has answered.
  const drawn = useRef(state);
  drawn.current = state;
  // The host's reading of the typed amount, and the question asked for the newest text.
  const reading = useRef<AmountReading | null>(null);
  const asking = useRef<{ text: string; answer: Promise<number | null> } | null>(null);
  // Set while a submit waits for the host's reading, so that a second one does not add the entry again.
  const waiting = useRef(false);
  const { entry } = state;

  const fits = (id: string, type: OperationType) => id !== "" && hasOption(screen.composeCategories[type], id);
  const destinationIds = new Set(screen.destinationGroups.flatMap((group) => group.accounts.map((account) => account.id)));

  // Ctrl+N (Cmd+N) anywhere in the window goes to the date field.
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === "n") {
        event.preventDefault();
        dateRef.current?.focus();
      }
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);

  // The suggestions of the typed label; a slower, older answer never replaces a newer one.
  useEffect(() => {
    if (entry.label.trim() === "") {
      setSuggested(noSuggestions);
      return undefined;
    }
    let live = true;
    api
      .view("labelSuggestions", { q: entry.label })
      .then((answer) => {
        if (live) setSuggested(answer);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [entry.label]);

  /** The host's reading of the typed amount; the answer is kept while the text is still the typed one. */
  const readAmount = (text: string): Promise<number | null> => {
    if (reading.current?.text === text) return Promise.resolve(reading.current.cents);
    if (asking.current?.text === text) return asking.current.answer;
    const answer = api.view("amountValue", { text }).then(
      ({ cents }) => {
        if (drawn.current.entry.amount === text) reading.current = { text, cents };
        return cents;
      },
      () => null,
    );
    asking.current = { text, answer };
    return answer;
  };

  // Asked on each change of the amount, so that Enter, Tab and the button usually find the answer there.
  useEffect(() => {
    void readAmount(entry.amount);
  }, [entry.amount]);

  useLayoutEffect(() => {
    if (focusCategoryNext.current) {
      focusCategoryNext.current = false;
      categoryRef.current?.focus();
    }
  });

  /** Asks for the label's category and applies it when the entry still asks for one. */
  const suggest = (label: string, type: OperationType, applies: (state: ComposeState) => boolean) => {
    if (label.trim() === "") return;
    api
      .view("suggestCategory", { label, type })
      .then(({ categoryId }) => {
        if (!categoryId) return;
        setState((current) =>
          current.entry.label === label && current.entry.type === type && applies(current)
            ? {
                ...current,
                entry: { ...current.entry, categoryId, destinationAccountId: "" },
                source: "suggested",
              }
            : current,
        );
      })
      .catch(() => undefined);
  };

  const shown = labelFocused && !state.dismissed && suggestions.length > 0;
  // Without a choice made with the arrow keys, the suggestion that is the typed label is the active one.
  const active = state.active >= 0 ? state.active : suggested.folded.indexOf(suggested.foldedQuery);

  const take = (label: string, byKeyboard: boolean) => {
    setState((current) => ({ ...current, entry: { ...current.entry, label }, dismissed: true, active: -1 }));
    suggest(label, entry.type, () => true);
    if (byKeyboard) {
      takenByKeyboard.current = true;
      focusCategoryNext.current = true;
    }
  };

  const reset = (): ComposeState => {
    const fresh = initialState(screen.today);
    drawn.current = fresh;
    setState(fresh);
    setSuggested(noSuggestions);
    return fresh;
  };

  /** Hands the entry to the host when it is complete, its amount read as `cents`; false when it is incomplete. */
  const submitWith = (entry: Entry, cents: number | null): boolean => {
    if (entry.date === "") return false;
    if (cents === null || cents <= 0) return false;
    const categoryId = fits(entry.categoryId, entry.type) ? entry.categoryId : "";
    const common = { accountId, date: entry.date, label: entry.label, type: entry.type, amountText: entry.amount };
    if (categoryId === internalTransferCategoryId && !destinationIds.has(entry.destinationAccountId)) {
      return false;
    }
    const sent =
      categoryId === internalTransferCategoryId
        ? api.run("addInternalTransfer", {
            ...common,
            categoryId,
            destinationAccountId: entry.destinationAccountId,
          })
        : api.run("addOperation", { ...common, categoryId: categoryId === "" ? null : categoryId });
    // The line is cleared at once: what is typed from now on is a new entry,
    // never merged into the one handed over. A refused entry comes back while
    // the line is still untouched.
    const fresh = reset();
    const refused = () => {
      if (drawn.current === fresh) {
        const back = { ...fresh, entry };
        drawn.current = back;
        setState(back);
      }
    };
    sent.then((answer) => {
      if (!answer.ok) refused();
    }, refused);
    onCreated();
    return true;
  };

  /**
   * Submits the entry now when the host's reading of its amount is known
   * (true or false), else answers null and `later` receives the outcome once
   * the host has answered for the text then typed.
   */
  const submit = (later: (submitted: boolean) => void = () => undefined): boolean | null => {
    if (waiting.current) return null;
    const known = drawn.current;
    if (reading.current?.text === known.entry.amount) return submitWith(known.entry, reading.current.cents);
    waiting.current = true;
    const settle = async () => {
      for (;;) {
        const text = drawn.current.entry.amount;
        const cents = await readAmount(text);
        if (drawn.current.entry.amount === text) return submitWith(drawn.current.entry, cents);
      }
    };
    void settle().then((submitted) => {
      waiting.current = false;
      later(submitted);
    });
    return null;
  };

  const setEntry = (changes: Partial<Entry>) =>
    setState((current) => ({ ...current, entry: { ...current.entry, ...changes } }));

  const onLabelKeyDown = (event: KeyboardEvent) => {
    if (!shown || event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
    const last = suggestions.length - 1;
    if (event.key === "ArrowDown") {
      event.preventDefault();
      setState((current) => ({ ...current, active: active < 0 ? 0 : Math.min(active + 1, last) }));
    } else if (event.key === "ArrowUp") {
      event.preventDefault();
      setState((current) => ({ ...current, active: active < 0 ? last : Math.max(active - 1, 0) }));
    } else if (event.key === "Enter" && active >= 0) {
      event.preventDefault();
      take(suggestions[active]!, true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      setState((current) => ({ ...current, dismissed: true, active: -1 }));
    }
  };

  const onAmountKeyDown = (event: KeyboardEvent) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
    if (event.key === "Enter") {
      event.preventDefault();
      const submitted = submit((later) => {
        if (later) dateRef.current?.focus();
      });
      if (submitted) dateRef.current?.focus();
    } else if (event.key === "Tab" && !event.shiftKey) {
      // Tab submits a complete entry; otherwise it moves on as usual, to the save button.
      const submitted = submit((later) => (later ? dateRef.current : saveRef.current)?.focus());
      if (submitted !== false) event.preventDefault();
      if (submitted) dateRef.current?.focus();
    }
  };

  const transfer = entry.categoryId === internalTransferCategoryId;
  const categories = screen.composeCategories[entry.type];

  return (
    <div
      class="compose-line"
      role="group"
      aria-labelledby="compose-line-title"
      onKeyDown={(event) => {
        if (event.key === "Escape" && !event.defaultPrevented) {
          event.preventDefault();
          reset();
        }
      }}
    >
      <h3 id="compose-line-title" class="compose-title">
        {t("operations.add")}
      </h3>
      <div class="compose-fields">
        <span class="compose-mark" aria-hidden="true">
          +
        </span>
        <span class="compose-field compose-date" data-grid-cell="">
          <DateField
            inputRef={dateRef}
            aria-label={t("operations.date")}
            value={entry.date}
            onChange={(date) => setEntry({ date })}
          />
        </span>
        <span class="compose-field compose-label" data-grid-cell="">
          <input
            ref={labelRef}
            class="input"
            type="text"
            role="combobox"
            autoComplete="off"
            aria-autocomplete="list"
            aria-expanded={shown}
            aria-controls={shown ? listId : undefined}
            aria-activedescendant={shown && active >= 0 ? `${listId}-${active}` : undefined}
            aria-label={t("operations.label")}
            placeholder={t("operations.label")}
            value={entry.label}
            onFocus={() => setLabelFocused(true)}
            onInput={(event) => {
              const label = event.currentTarget.value;
              setState((current) => {
                const clear = current.source === "suggested";
                return {
                  entry: {
                    ...current.entry,
                    label,
                    categoryId: clear ? "" : current.entry.categoryId,
                    destinationAccountId: clear ? "" : current.entry.destinationAccountId,
                  },
                  source: clear ? "none" : current.source,
                  dismissed: false,
                  active: -1,
                };
              });
            }}
            onKeyDown={onLabelKeyDown}
            onBlur={() => {
              setLabelFocused(false);
              if (takenByKeyboard.current) {
                takenByKeyboard.current = false;
                return;
              }
              if (state.source !== "user") suggest(entry.label, entry.type, (current) => current.source !== "user");
            }}
          />
          {shown && (
            <SuggestionList
              id={listId}
              suggestions={suggestions}
              active={active}
              anchor={labelRef}
              onTake={(label) => take(label, false)}
            />
          )}
        </span>
        <span class="compose-field compose-category" data-grid-cell="">
          <select
            ref={categoryRef}
            class={`input${entry.categoryId === "" ? " compose-placeholder" : ""}`}
            aria-label={t("operations.category")}
            value={entry.categoryId}
            onChange={(event) => {
              const categoryId = event.currentTarget.value;
              setState((current) => ({
                ...current,
                entry: {
                  ...current.entry,
                  categoryId,
                  destinationAccountId:
                    categoryId === internalTransferCategoryId ? current.entry.destinationAccountId : "",
                },
                source: categoryId === "" ? "none" : "user",
              }));
            }}
          >
            <option value="" disabled selected={entry.categoryId === ""}>
              {t("operations.category")}
            </option>
            {categories.map((group, groupIndex) => (
              <optgroup key={`${groupIndex}:${group.label}`} label={group.label}>
                {group.options.map((option) => (
                  <option key={option.value} value={option.value} selected={option.value === entry.categoryId}>
                    {option.text}
                  </option>
                ))}
              </optgroup>
            ))}
          </select>
        </span>
        {transfer && (
          <span class="compose-field compose-destination" data-grid-cell="">
            <select
              class="input"
              aria-label={t("operations.destinationAccount")}
              value={entry.destinationAccountId}
              onChange={(event) => setEntry({ destinationAccountId: event.currentTarget.value })}
            >
              <option value="" selected={entry.destinationAccountId === ""}>
                {t("operations.none")}
              </option>
              {screen.destinationGroups.map((group) => (
                <optgroup key={group.heading} label={group.heading}>
                  {group.accounts.map((account) => (
                    <option key={account.id} value={account.id} selected={account.id === entry.destinationAccountId}>
                      {account.name}
                    </option>
                  ))}
                </optgroup>
              ))}
            </select>
          </span>
        )}
        <span class="compose-field compose-type" data-grid-cell="">
          <select
            class="input"
            aria-label={t("operations.type")}
            value={entry.type}
            onChange={(event) => {
              const type = event.currentTarget.value as OperationType;
              const keep = state.source === "user" && fits(entry.categoryId, type);
              setState((current) => ({
                ...current,
                entry: keep
                  ? { ...current.entry, type }
                  : { ...current.entry, type, categoryId: "", destinationAccountId: "" },
                source: keep ? current.source : "none",
              }));
              if (!keep) {
                suggest(entry.label, type, (current) => current.source === "none" && current.entry.categoryId === "");
              }
            }}
          >
            <option value="expense">{t("operations.expense")}</option>
            <option value="income">{t("operations.income")}</option>
          </select>
        </span>
        <span class="compose-field compose-amount" data-grid-cell="">
          <input
            class="input"
            type="text"
            inputMode="decimal"
            autoComplete="off"
            aria-label={t("operations.amount")}
            placeholder={t("operations.amount")}
            value={entry.amount}
            onFocus={(event) => event.currentTarget.select()}
            onInput={(event) => setEntry({ amount: event.currentTarget.value })}
            onKeyDown={onAmountKeyDown}
            onBlur={(event) => {
              // A content that reads as an amount is rewritten in its field form.
              const text = event.currentTarget.value;
              if (text.trim() === "") return;
              api
                .view("formatAmountField", { text })
                .then((answer) => {
                  const formatted = answer.text;
                  if (formatted === null) return;
                  setState((current) =>
                    current.entry.amount === text
                      ? { ...current, entry: { ...current.entry, amount: formatted } }
                      : current,
                  );
                })
                .catch(() => undefined);
            }}
          />
        </span>
        <button
          ref={saveRef}
          type="button"
          class="compose-save"
          aria-label={t("operations.submit")}
          title={t("operations.submit")}
          onClick={() => submit()}
        >
          <CheckIcon size={18} />
        </button>
      </div>
    </div>
  );
}
