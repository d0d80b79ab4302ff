import type { ComponentChildren, Ref } from "preact";
import "./Button.css";

export type ButtonVariant = "primary" | "secondary" | "ghost" | "danger";

export interface ButtonProps {
  variant?: ButtonVariant;
  type?: "button" | "submit";
  disabled?: boolean;
  title?: string;
  onClick?: (event: MouseEvent) => void;
  class?: string;
  children?: ComponentChildren;
  buttonRef?: Ref<HTMLButtonElement>;
  "aria-label"?: string;
}

export function Button({
  variant = "primary",
  type = "button",
  disabled,
  title,
  onClick,
  class: extra,
  children,
  buttonRef,
  "aria-label": ariaLabel,
}: ButtonProps) {
  return (
    <button
      ref={buttonRef}
      type={type}
      class={`btn btn-${variant}${extra ? ` ${extra}` : ""}`}
      disabled={disabled}
      title={title}
      aria-label={ariaLabel}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
