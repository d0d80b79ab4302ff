import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { takeDialogOpener } from "./dialogOpener";

export interface ModalDialogProps {
  title: string;
  titleId?: string;
  onClose: () => void;
  /** A class added to the box, for a dialog of another width. */
  boxClass?: string;
  children?: ComponentChildren;
}

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/**
 * Puts the focus back on the control that opened a dialog. A control that is
 * disabled while its action finishes gets it once it is enabled again, unless
 * the user has moved the focus elsewhere meanwhile.
 */
function restoreFocus(opener: HTMLElement, box: HTMLElement | null): void {
  const deadline = performance.now() + 5000;
  const attempt = () => {
    if (!opener.isConnected) return;
    // The dialog's own controls still hold the focus while it closes.
    const active = document.activeElement;
    const focusMoved = active && active !== document.body && !box?.contains(active);
    if (focusMoved && document.activeElement !== opener) return;
    if (!(opener as HTMLButtonElement).disabled) {
      opener.focus();
      return;
    }
    if (performance.now() < deadline) window.setTimeout(attempt, 50);
  };
  attempt();
}

export function ModalDialog({ title, titleId = "dialog-title", onClose, boxClass, children }: ModalDialogProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  // Attached before the dialog is painted, so that an Escape pressed as soon
  // as the dialog shows is never lost.
  useLayoutEffect(() => {
    const opener = takeDialogOpener();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        closeRef.current();
        return;
      }
      // Tab moves among the dialog's controls only, wrapping at both ends.
      const box = boxRef.current;
      if (event.key !== "Tab" || !box) return;
      const focusable = [...box.querySelectorAll<HTMLElement>(focusableSelector)];
      if (focusable.length === 0) return;
      const first = focusable[0]!;
      const last = focusable[focusable.length - 1]!;
      const active = document.activeElement;
      if (!box.contains(active)) {
        event.preventDefault();
        (event.shiftKey ? last : first).focus();
      } else if (event.shiftKey && active === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && active === last) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener("keydown", onKeyDown);
    const box = boxRef.current;
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      if (opener) restoreFocus(opener, box);
    };
  }, []);

  return (
    <div class="modal-backdrop" onClick={() => closeRef.current()}>
      <div
        ref={boxRef}
        class={boxClass ? `modal-box ${boxClass}` : "modal-box"}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        onClick={(event) => event.stopPropagation()}
      >
        <h2 id={titleId} class="modal-title">
          {title}
        </h2>
        {children}
      </div>
    </div>
  );
}
