import type { ComponentChildren } from "preact";
import { useEffect, useRef } from "preact/hooks";
import { takeDialogOpener } from "./dialogOpener";

export interface ModalDialogProps {
  title: string;
  titleId?: string;
  onClose: () => void;
  children?: ComponentChildren;
}

const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export function ModalDialog({ title, titleId = "dialog-title", onClose, children }: ModalDialogProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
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
    return () => {
      document.removeEventListener("keydown", onKeyDown);
      if (opener && opener.isConnected) opener.focus();
    };
  }, []);

  return (
    <div class="modal-backdrop" onClick={() => closeRef.current()}>
      <div
        ref={boxRef}
        class="modal-box"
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
