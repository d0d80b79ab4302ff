export { CategoryIcon, hasCategoryIcon } from "./CategoryIcon";
export type { CategoryIconProps } from "./CategoryIcon";
export { CategoryLabel } from "./CategoryLabel";
export type { CategoryLabelProps } from "./CategoryLabel";
export { CategorySelect } from "./CategorySelect";
export type { CategoryOption, CategoryOptionGroup, CategorySelectProps } from "./CategorySelect";
