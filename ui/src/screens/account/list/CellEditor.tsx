import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { DateField, dateFieldText } from "../../../components/DateField";

export type CellEditorKind = "text" | "date" | "amount";

export interface CellEditorProps {
  kind: CellEditorKind;
  /** The edit text of the stored value. */
  value: string;
  /** What the cell shows at rest. */
  children: ComponentChildren;
  /** Called with the input's text when the input is left with a changed text. */
  onCommit: (text: string) => void;
  /** The accessible name of the input (at rest, the button is named by what it shows). */
  label: string;
  class?: string;
}

/**
 * A cell shown as a borderless button that becomes an input when activated.
 * Leaving the input commits a changed text; Escape puts back the starting text
 * and closes without committing. At rest it always shows the stored value.
 */
export function CellEditor({ kind, value, children, onCommit, label, class: extra }: CellEditorProps) {
  const [editing, setEditing] = useState<{ start: string } | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  // Set while Escape closes the input, so that the blur it causes commits nothing.
  const cancelled = useRef(false);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const refocus = useRef(false);

  useLayoutEffect(() => {
    const input = inputRef.current;
    if (editing && input) {
      input.focus();
      if (kind !== "date") input.select();
    } else if (!editing && refocus.current) {
      refocus.current = false;
      buttonRef.current?.focus();
    }
  }, [editing !== null]);

  const align = kind === "amount" ? " cell-editor-amount" : "";
  if (!editing) {
    return (
      <button
        ref={buttonRef}
        type="button"
        class={`cell-editor${align}${extra ? ` ${extra}` : ""}`}
        data-cell-editor=""
        onClick={() => {
          cancelled.current = false;
          setEditing({ start: kind === "date" ? dateFieldText(value) : value });
        }}
      >
        {children}
      </button>
    );
  }
  const start = editing.start;
  const inputProps = {
    ref: inputRef,
    class: `cell-editor-input input${align}`,
    "aria-label": label,
    defaultValue: start,
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    cancelled.current = true;
    refocus.current = true;
    setEditing(null);
  };
  const onBlur = (event: FocusEvent) => {
    const text = (event.currentTarget as HTMLInputElement).value;
    const drop = cancelled.current;
    cancelled.current = false;
    setEditing(null);
    if (!drop && text !== start) onCommit(text);
  };
  if (kind === "date") {
    return <DateCellInput start={start} label={label} inputRef={inputRef} onKeyDown={onKeyDown} onBlur={onBlur} />;
  }
  return (
    <input
      {...inputProps}
      type="text"
      inputMode={kind === "amount" ? "decimal" : undefined}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
    />
  );
}

interface DateCellInputProps {
  start: string;
  label: string;
  inputRef: { current: HTMLInputElement | null };
  onKeyDown: (event: KeyboardEvent) => void;
  onBlur: (event: FocusEvent) => void;
}

/** The date cell's input, which keeps what is typed until it is left. */
function DateCellInput({ start, label, inputRef, onKeyDown, onBlur }: DateCellInputProps) {
  const [text, setText] = useState(start);
  return (
    <DateField
      value={text}
      onChange={setText}
      class="cell-editor-input input"
      aria-label={label}
      inputRef={inputRef}
      onKeyDown={onKeyDown}
      onBlur={onBlur}
    />
  );
}
