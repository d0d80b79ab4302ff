import { CategoryIcon } from "./CategoryIcon";
import "./categories.css";

export interface CategoryLabelProps {
  /** The category id, which chooses the icon. */
  id: string;
  /** The text shown after the icon (the caller decides it: the name, "—", a suffix…). */
  name: string;
  /** On the row of an inactive category the icon takes the muted colour. */
  inactive?: boolean;
  class?: string;
}

/** A category as tables and lists show it: its icon, then the given name. */
export function CategoryLabel({ id, name, inactive, class: extra }: CategoryLabelProps) {
  return (
    <span class={`category-label${inactive ? " category-label-inactive" : ""}${extra ? ` ${extra}` : ""}`}>
      <CategoryIcon id={id} />
      <span class="category-label-name">{name}</span>
    </span>
  );
}
