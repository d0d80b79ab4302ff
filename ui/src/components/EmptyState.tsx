import type { ComponentChildren } from "preact";
import "./EmptyState.css";

export interface EmptyStateProps {
  title: string;
  body: string;
  action?: ComponentChildren;
}

export function EmptyState({ title, body, action }: EmptyStateProps) {
  return (
    <section class="card empty-state">
      <h2>{title}</h2>
      <p class="muted">{body}</p>
      {action}
    </section>
  );
}
