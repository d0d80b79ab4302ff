import type { ComponentChildren, Ref } from "preact";
import "./PageHeader.css";

export interface PageHeaderProps {
  title: string;
  subtitle?: string;
  titleRef?: Ref<HTMLHeadingElement>;
  children?: ComponentChildren;
}

/** A screen's header: its title (which can take the focus) and a muted subtitle. */
export function PageHeader({ title, subtitle, titleRef, children }: PageHeaderProps) {
  return (
    <header class="page-header">
      <div>
        <h1 class="page-title" tabIndex={-1} ref={titleRef}>
          {title}
        </h1>
        {subtitle && <p class="page-subtitle muted">{subtitle}</p>}
      </div>
      {children}
    </header>
  );
}
