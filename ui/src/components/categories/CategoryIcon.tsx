import { categoryIcons, tagIcon, type IconDrawing, type IconShape } from "./icons";
import "./categories.css";

/** True when the id has an icon of its own, false when it is shown with the tag icon. */
export function hasCategoryIcon(id: string): boolean {
  return Object.hasOwn(categoryIcons, id);
}

function drawingOf(id: string): IconDrawing {
  return hasCategoryIcon(id) ? (categoryIcons[id] as IconDrawing) : tagIcon;
}

function Shape({ shape }: { shape: IconShape }) {
  switch (shape.kind) {
    case "path":
      return <path d={shape.d} />;
    case "circle":
      return <circle cx={shape.cx} cy={shape.cy} r={shape.r} />;
    case "dot":
      return <circle cx={shape.cx} cy={shape.cy} r={shape.r} fill="currentColor" stroke="none" />;
    case "ellipse":
      return <ellipse cx={shape.cx} cy={shape.cy} rx={shape.rx} ry={shape.ry} />;
    case "rect":
      return <rect x={shape.x} y={shape.y} width={shape.width} height={shape.height} rx={shape.rx} />;
  }
}

export interface CategoryIconProps {
  /** A category or header id; ids without an icon of their own get the tag icon. */
  id: string;
  /** Width and height in pixels. */
  size?: number;
  class?: string;
}

/** The line icon of a category or header, in the current text colour; decorative. */
export function CategoryIcon({ id, size = 18, class: extra }: CategoryIconProps) {
  return (
    <svg
      class={`category-icon${extra ? ` ${extra}` : ""}`}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="1.65"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {drawingOf(id).map((shape, index) => (
        <Shape key={index} shape={shape} />
      ))}
    </svg>
  );
}
