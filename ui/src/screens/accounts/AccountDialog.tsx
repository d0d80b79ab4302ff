import { ModalLayer } from "../../components/ModalLayer";
import { AccountForm } from "./AccountForm";
import { closeUnreadDialog } from "../../api/failures";
import { useQuery } from "../../useQuery";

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
  // The form starts from the values read when it opens; later changes of the
  // document do not overwrite what is being typed.
  const { data: view } = useQuery("accountDialog", { id: accountId ?? "" }, { onError: closeUnreadDialog(onClose) });

  if (!view) return null;
  return (
    <ModalLayer labelledBy="account-dialog-title" title={view.title} boxClass="account-dialog" onBackdrop={onClose}>
      <AccountForm view={view} titleId="account-dialog-title" onCancel={onClose} onSaved={onClose} />
    </ModalLayer>
  );
}
