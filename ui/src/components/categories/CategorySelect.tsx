import type { Ref } from "preact";
import type { CategoryOption, CategoryOptionGroup } from "../../api/endpoints";

// The host's choices are part of the views' shapes; the drop-down re-exports them.
export type { CategoryOption, CategoryOptionGroup };

export interface CategorySelectProps {
  /** The option groups, in the order the host gives them. */
  groups: readonly CategoryOptionGroup[];
  /** The selected category id; the empty text selects the empty choice. */
  value: string;
  onChange: (value: string) => void;
  /** When given, a first choice with the empty value and this text. */
  emptyOption?: string;
  id?: string;
  name?: string;
  class?: string;
  disabled?: boolean;
  required?: boolean;
  autoFocus?: boolean;
  "aria-label"?: string;
  selectRef?: Ref<HTMLSelectElement>;
}

/** A native drop-down of categories, one option group per header. */
export function CategorySelect({
  groups,
  value,
  onChange,
  emptyOption,
  id,
  name,
  class: extra,
  disabled,
  required,
  autoFocus,
  "aria-label": ariaLabel,
  selectRef,
}: CategorySelectProps) {
  return (
    <select
      ref={selectRef}
      id={id}
      name={name}
      class={`input category-select${extra ? ` ${extra}` : ""}`}
      value={value}
      disabled={disabled}
      required={required}
      autoFocus={autoFocus}
      aria-label={ariaLabel}
      onChange={(event) => onChange(event.currentTarget.value)}
    >
      {emptyOption !== undefined && (
        <option value="" selected={value === ""}>
          {emptyOption}
        </option>
      )}
      {groups.map((group, groupIndex) => (
        <optgroup key={`${groupIndex}:${group.label}`} label={group.label}>
          {group.options.map((option, optionIndex) => (
            <option key={`${optionIndex}:${option.value}`} value={option.value} selected={option.value === value}>
              {option.text}
            </option>
          ))}
        </optgroup>
      ))}
    </select>
  );
}
