import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { takeDialogOpener } from "./dialogOpener";
import { ModalLayer } from "./ModalLayer";

export interface ModalDialogProps {
  title: string;
  titleId?: string;
  onClose: () => void;
  /** A class added to the box, for a dialog of another width. */
  boxClass?: string;
  children?: ComponentChildren;
}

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
  const openerRef = useRef<HTMLElement | null>(null);
  const boxAtClose = useRef<HTMLElement | null>(null);

  // Attached before the dialog is painted, so that an Escape pressed as soon
  // as the dialog shows is never lost.
  useLayoutEffect(() => {
    openerRef.current = takeDialogOpener();
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      closeRef.current();
    };
    document.addEventListener("keydown", onKeyDown);
    boxAtClose.current = boxRef.current;
    return () => document.removeEventListener("keydown", onKeyDown);
  }, []);

  return (
    <ModalLayer
      labelledBy={titleId}
      title={title}
      boxClass={boxClass}
      boxRef={boxRef}
      onBackdrop={() => closeRef.current()}
      // The page behind takes the focus only once it is no longer inert.
      onGone={() => {
        if (openerRef.current) restoreFocus(openerRef.current, boxAtClose.current);
      }}
    >
      {children}
    </ModalLayer>
  );
}
