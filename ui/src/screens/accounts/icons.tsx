// The pictograms of the accounts screen: line icons on a 24-unit grid.
import type { ComponentChildren } from "preact";
import { Icon as LineIcon } from "../../components/icons";

// The accounts screen draws its pictograms smaller than the shell's.
function Icon({ children }: { children: ComponentChildren }) {
  return <LineIcon size={18}>{children}</LineIcon>;
}

export { MagnifierIcon } from "../../components/icons";

export function PencilIcon() {
  return (
    <Icon>
      <path d="M4 20h4L19 9a2.8 2.8 0 0 0-4-4L4 16z" />
      <path d="M13.5 6.5l4 4" />
    </Icon>
  );
}

export function BinIcon() {
  return (
    <Icon>
      <path d="M4 7h16M10 11v6M14 11v6" />
      <path d="M6 7l1 13h10l1-13M9 7V4h6v3" />
    </Icon>
  );
}

export function ChevronIcon() {
  return (
    <Icon>
      <path d="M9 5l7 7-7 7" />
    </Icon>
  );
}

export function CalendarIcon() {
  return (
    <Icon>
      <rect x="3.5" y="5" width="17" height="15.5" rx="2" />
      <path d="M3.5 10h17M8 3v4M16 3v4" />
    </Icon>
  );
}
