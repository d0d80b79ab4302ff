import type { ComponentChildren } from "preact";

/** A column heading of the situation's tables; numbers stand right. */
export interface Column {
  text: string;
  number?: boolean;
}

/**
 * A table of the situation screen, scrolled sideways when the window is
 * narrow: its headings (with an empty one over the line buttons when
 * `actions`), then its bodies and footer given as children.
 */
export function SituationTable({
  titleId,
  kind,
  columns,
  actions = false,
  children,
}: {
  titleId: string;
  kind: string;
  columns: Column[];
  actions?: boolean;
  children: ComponentChildren;
}) {
  return (
    <div class="situation-table-scroll">
      <table class={`data-table situation-table situation-${kind}-table`} aria-labelledby={titleId}>
        <thead>
          <tr>
            {columns.map((column) => (
              <th key={column.text} scope="col" class={column.number ? "situation-number" : undefined}>
                {column.text}
              </th>
            ))}
            {actions && <th scope="col" aria-hidden="true" />}
          </tr>
        </thead>
        {children}
      </table>
    </div>
  );
}
