import type { RefObject } from "preact";
import { useEffect } from "preact/hooks";

// The editable cells of the list (rows, opening balance, compose fields) form
// one grid in display order: every element marked data-grid-cell is a cell.
// A cell counts while it holds a cell editor at rest or an enabled field.

const fieldSelector = "input:not([disabled]), select:not([disabled])";

function counts(cell: Element): boolean {
  return cell.querySelector("[data-cell-editor]") !== null || cell.querySelector(fieldSelector) !== null;
}

/** Opens the cell's editor, or puts the focus on its first enabled field. */
export function enterCell(cell: Element): void {
  const editor = cell.querySelector<HTMLElement>("[data-cell-editor]");
  if (editor) {
    editor.click();
    return;
  }
  cell.querySelector<HTMLElement>(fieldSelector)?.focus();
}

/** Puts the focus on the cell's control without opening it. */
export function focusCell(cell: Element): void {
  cell.querySelector<HTMLElement>(`[data-cell-editor], ${fieldSelector}`)?.focus();
}

/**
 * Enter, Tab and Shift+Tab move through the grid under `root`. Keys already
 * handled (default prevented), pressed with Alt, Ctrl or Cmd, or typed during
 * a text composition are left alone; so is a key with no cell in its direction.
 */
export function useGridNavigation(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = root.current;
    if (!element) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
      if (event.key !== "Enter" && event.key !== "Tab") return;
      const target = event.target as HTMLElement;
      const cell = target.closest("[data-grid-cell]");
      if (!cell || !element.contains(cell)) return;
      // Enter on an editor at rest opens it (the button's own click).
      if (event.key === "Enter" && target.matches("[data-cell-editor]")) return;
      const cells = [...element.querySelectorAll("[data-grid-cell]")].filter((each) => each === cell || counts(each));
      const here = cells.indexOf(cell);
      const step = event.key === "Tab" && event.shiftKey ? -1 : 1;
      const next = cells[here + step];
      if (!next) return;
      event.preventDefault();
      // Leaving the field first commits an open editor.
      if (document.activeElement instanceof HTMLElement) document.activeElement.blur();
      enterCell(next);
    };
    element.addEventListener("keydown", onKeyDown);
    return () => element.removeEventListener("keydown", onKeyDown);
  }, [root]);
}
