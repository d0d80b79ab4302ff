// The control that opened the next dialog, so that the focus can go back to
// it when the dialog closes.
let recordedOpener: HTMLElement | null = null;

export function rememberDialogOpener(element: EventTarget | Element | null | undefined): void {
  recordedOpener = element instanceof HTMLElement && element.isConnected ? element : null;
}

/** Takes the recorded control (and clears the record). */
export function takeDialogOpener(): HTMLElement | null {
  const opener = recordedOpener;
  recordedOpener = null;
  return opener;
}
