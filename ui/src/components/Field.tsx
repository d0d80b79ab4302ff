import { cloneElement, isValidElement, type ComponentChildren, type VNode } from "preact";
import "./Field.css";

export interface FieldProps {
  label: string;
  /**
   * The control's id. With one, the label names the control by `for` and the
   * hint and the error take ids made from it; without one, the label wraps
   * the control, which it then names by holding it.
   */
  id?: string;
  /** A line below the control that tells what to type; needs `id`. */
  hint?: string | null;
  /** What is wrong with the typed value, shown below the control; needs `id`. */
  error?: string | null;
  /** The control first; anything after it stands beside it in the field. */
  children: ComponentChildren;
}

/** The ids of the lines that describe a field's control, as `aria-describedby` takes them. */
export function fieldDescription(id: string, hint?: string | null, error?: string | null): string | undefined {
  const ids = [hint ? `${id}-hint` : null, error ? `${id}-error` : null].filter((part) => part !== null);
  return ids.length ? ids.join(" ") : undefined;
}

/**
 * Gives the field's control its description and its invalid state, unless it
 * states them itself. A control drawn by a component of its own gets them as
 * props, which that component passes to its element.
 */
function wired(children: ComponentChildren, describedBy: string | undefined, invalid: boolean): ComponentChildren {
  if (describedBy === undefined && !invalid) return children;
  const list = Array.isArray(children) ? children : [children];
  const [control, ...rest] = list;
  if (!isValidElement(control)) return children;
  const props = (control as VNode<Record<string, unknown>>).props;
  const extra: Record<string, unknown> = {};
  if (describedBy !== undefined && props["aria-describedby"] === undefined) extra["aria-describedby"] = describedBy;
  if (invalid && props["aria-invalid"] === undefined) extra["aria-invalid"] = true;
  return [cloneElement(control, extra), ...rest];
}

/**
 * A labelled form field: its label, its control, and the hint and error below
 * it, tied to the control by ids.
 */
export function Field({ label, id, hint, error, children }: FieldProps) {
  if (id === undefined) {
    return (
      <label class="field">
        <span class="field-label">{label}</span>
        {children}
      </label>
    );
  }
  return (
    <div class="field">
      <label class="field-label" for={id}>
        {label}
      </label>
      {wired(children, fieldDescription(id, hint, error), !!error)}
      {hint && (
        <p id={`${id}-hint`} class="field-hint muted small">
          {hint}
        </p>
      )}
      {error && (
        <p id={`${id}-error`} class="field-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
