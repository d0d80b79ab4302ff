import type { RefObject } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { t } from "../../../i18n";

export interface SuggestionListProps {
  id: string;
  suggestions: string[];
  /** The index of the active entry, or -1. */
  active: number;
  /** The label field the list floats under. */
  anchor: RefObject<HTMLInputElement | null>;
  onTake: (label: string) => void;
}

export function suggestionId(listId: string, index: number): string {
  return `${listId}-${index}`;
}

interface Placement {
  left: number;
  top: number;
  width: number;
}

const gap = 4;
const margin = 8;
const minimumWidth = 160;

/**
 * Where the list goes: as wide as the field but at least 160 px; below it, or
 * above it when the room below is short and the room above is larger; kept
 * 8 px inside the window.
 */
function place(field: DOMRect, listHeight: number): Placement {
  const viewportWidth = document.documentElement.clientWidth;
  const viewportHeight = window.innerHeight;
  const width = Math.min(Math.max(field.width, minimumWidth), viewportWidth - 2 * margin);
  const left = Math.min(Math.max(field.left, margin), viewportWidth - margin - width);
  const roomBelow = viewportHeight - field.bottom;
  const roomAbove = field.top;
  let top = field.bottom + gap;
  if (roomBelow < listHeight + margin && roomAbove > roomBelow) {
    top = Math.max(margin, field.top - gap - listHeight);
  }
  return { left, top, width };
}

/** The label suggestions of the compose line, floating over the page. */
export function SuggestionList({ id, suggestions, active, anchor, onTake }: SuggestionListProps) {
  const listRef = useRef<HTMLUListElement>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);

  useLayoutEffect(() => {
    const update = () => {
      const field = anchor.current;
      const list = listRef.current;
      if (!field || !list) return;
      const next = place(field.getBoundingClientRect(), list.offsetHeight);
      setPlacement((previous) =>
        previous && previous.left === next.left && previous.top === next.top && previous.width === next.width
          ? previous
          : next,
      );
    };
    update();
    // Capturing catches the scrolls of inner areas too.
    window.addEventListener("scroll", update, true);
    window.addEventListener("resize", update);
    return () => {
      window.removeEventListener("scroll", update, true);
      window.removeEventListener("resize", update);
    };
  }, [anchor, suggestions]);

  return (
    <ul
      ref={listRef}
      id={id}
      class="label-suggestions"
      role="listbox"
      aria-label={t("operations.labelSuggestions")}
      style={
        placement
          ? { left: `${placement.left}px`, top: `${placement.top}px`, width: `${placement.width}px` }
          : { visibility: "hidden" }
      }
    >
      {suggestions.map((label, index) => (
        <li
          key={label}
          id={suggestionId(id, index)}
          role="option"
          aria-selected={index === active}
          class={`label-suggestion${index === active ? " label-suggestion-active" : ""}`}
          onMouseDown={(event) => {
            // The field keeps the focus: the press takes the entry.
            event.preventDefault();
            onTake(label);
          }}
        >
          {label}
        </li>
      ))}
    </ul>
  );
}
