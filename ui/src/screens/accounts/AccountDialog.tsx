import { useEffect, useState } from "preact/hooks";
import { api } from "../../api/client";
import { ModalLayer } from "../../components/ModalLayer";
import type { AccountDialogView } from "./api";
import { AccountForm } from "./AccountForm";

export interface AccountDialogProps {
  /** The account to edit; null to add one. */
  accountId: string | null;
  onClose: () => void;
}

/**
 * The add and edit dialog: a box on the modal layer. A press on the shaded
 * area closes it without saving.
 */
export function AccountDialog({ accountId, onClose }: AccountDialogProps) {
  const [view, setView] = useState<AccountDialogView | null>(null);

  // The form starts from the values read when it opens; later changes of the
  // document do not overwrite what is being typed.
  useEffect(() => {
    let live = true;
    api
      .view("accountDialog", { id: accountId ?? "" })
      .then((next) => {
        if (live) setView(next);
      })
      .catch(() => {
        if (live) onClose();
      });
    return () => {
      live = false;
    };
  }, [accountId]);

  if (!view) return null;
  return (
    <ModalLayer labelledBy="account-dialog-title" boxClass="account-dialog" onBackdrop={onClose}>
      <h2 id="account-dialog-title" class="modal-title">
        {view.title}
      </h2>
      <AccountForm view={view} titleId="account-dialog-title" onCancel={onClose} onSaved={onClose} />
    </ModalLayer>
  );
}
