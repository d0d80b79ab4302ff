import type { OperationItem } from "../api";

// The list holds every row it was sent but draws only those near the visible
// part of its scrolling area; the others are stood for by two blank blocks of
// their height. Each kind of item has one height, measured on the drawn ones.

export type ItemKind = "row" | "budget" | "heading" | "upcoming";

export type KindHeights = Readonly<Record<ItemKind, number>>;

/** Heights before any item was measured, close to the wide layout's. */
export const estimatedHeights: KindHeights = { row: 45, budget: 45, heading: 34, upcoming: 44 };

export function kindOf(item: OperationItem): ItemKind {
  if (item.kind === "row") return item.row.budget ? "budget" : "row";
  return item.kind;
}

/** Where each item starts, from the top of the first one; the last entry is the whole height. */
export function itemStarts(items: readonly OperationItem[], heights: KindHeights): Float64Array {
  const starts = new Float64Array(items.length + 1);
  let at = 0;
  for (let index = 0; index < items.length; index++) {
    starts[index] = at;
    at += heights[kindOf(items[index]!)];
  }
  starts[items.length] = at;
  return starts;
}

/** The index of the item under the position `y` (clamped to the items). */
export function itemAt(starts: Float64Array, y: number): number {
  const count = starts.length - 1;
  if (count <= 0) return 0;
  let low = 0;
  let high = count - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle]! <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** The items drawn, as ranges of indexes [from, to), sorted and apart. */
export type Ranges = readonly (readonly [number, number])[];

/**
 * The items from `top - margin` to `bottom + margin`, and the item at `keep`
 * (the one that holds the focus) wherever it is, with its neighbours, so
 * that the keys that move to the row above or below find it.
 */
export function drawnRanges(starts: Float64Array, top: number, bottom: number, margin: number, keep: number): Ranges {
  const count = starts.length - 1;
  if (count <= 0) return [];
  const from = itemAt(starts, Math.max(0, top - margin));
  const to = Math.min(count, itemAt(starts, Math.max(0, bottom + margin)) + 1);
  if (keep < 0 || keep >= count) return [[from, to]];
  const [low, high] = [Math.max(0, keep - 1), Math.min(count, keep + 2)];
  if (high < from) return [[low, high], [from, to]];
  if (low > to) return [[from, to], [low, high]];
  return [[Math.min(from, low), Math.max(to, high)]];
}

/** Whether the drawn ranges cover the positions from `top` to `bottom`. */
export function covers(starts: Float64Array, ranges: Ranges, top: number, bottom: number): boolean {
  const count = starts.length - 1;
  if (count <= 0) return true;
  const first = itemAt(starts, Math.max(0, top));
  const last = itemAt(starts, Math.max(0, bottom));
  return ranges.some(([from, to]) => from <= first && last < to);
}
