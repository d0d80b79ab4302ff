import type { RefObject } from "preact";
import { useEffect } from "preact/hooks";

// The editable cells of the list (rows, opening balance, compose fields) form
// one grid in display order: every element marked data-grid-cell is a cell.
// A cell counts while it holds a cell editor at rest or an enabled control
// (a field, a selector, a check box or a button).

const fieldSelector = "input:not([disabled]), select:not([disabled]), button:not([disabled])";

function counts(cell: Element): boolean {
  return cell.querySelector("[data-cell-editor]") !== null || cell.querySelector(fieldSelector) !== null;
}

/** Opens the cell's editor, or puts the focus on its first enabled control. */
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

/** Controls on which the arrow keys have no use of their own: a cell at rest, a check box, a button. */
function arrowsFree(target: HTMLElement): boolean {
  if (target.matches("[data-cell-editor], button")) return true;
  return target instanceof HTMLInputElement && target.type === "checkbox";
}

/** The cell of the same column in the row before or after the target's, if any. */
function verticalNeighbour(root: HTMLElement, cell: Element, step: number): Element | null {
  const row = cell.closest("[data-operation-id]");
  const column = cell.getAttribute("data-col");
  if (!row || column === null) return null;
  const rows = [...root.querySelectorAll("[data-operation-id]")];
  for (let index = rows.indexOf(row) + step; index >= 0 && index < rows.length; index += step) {
    const next = rows[index]!.querySelector(`[data-grid-cell][data-col="${column}"]`);
    if (next && counts(next)) return next;
  }
  return null;
}

/**
 * Enter, Tab and Shift+Tab move through the grid under `root`; on a cell at
 * rest, a check box or a button, the arrow keys move to the cell beside
 * (left, right) or to the same column of the row above or below. Keys already
 * handled (default prevented), pressed with Alt, Ctrl or Cmd, or typed during
 * a text composition are left alone; so is a key with no cell in its
 * direction, and Enter on a button, which presses it.
 */
export function useGridNavigation(root: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = root.current;
    if (!element) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || event.isComposing) return;
      const target = event.target as HTMLElement;
      const cell = target.closest("[data-grid-cell]");
      if (!cell || !element.contains(cell)) return;
      const cells = () => [...element.querySelectorAll("[data-grid-cell]")].filter((each) => each === cell || counts(each));
      if ((event.key === "ArrowLeft" || event.key === "ArrowRight") && !event.shiftKey && arrowsFree(target)) {
        const all = cells();
        const next = all[all.indexOf(cell) + (event.key === "ArrowLeft" ? -1 : 1)];
        if (!next) return;
        event.preventDefault();
        focusCell(next);
        return;
      }
      if ((event.key === "ArrowUp" || event.key === "ArrowDown") && !event.shiftKey && arrowsFree(target)) {
        const next = verticalNeighbour(element, cell, event.key === "ArrowUp" ? -1 : 1);
        if (!next) return;
        event.preventDefault();
        focusCell(next);
        return;
      }
      if (event.key !== "Enter" && event.key !== "Tab") return;
      // Enter on an editor at rest opens it, and on a button presses it (their own click).
      if (event.key === "Enter" && target.matches("[data-cell-editor], button")) return;
      const all = cells();
      const here = all.indexOf(cell);
      const step = event.key === "Tab" && event.shiftKey ? -1 : 1;
      const next = all[here + step];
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
