import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { DialogFooter } from "../../components/DialogFooter";
import { ModalDialog } from "../../components/ModalDialog";
import { WholeEuroField } from "../../components/WholeEuroField";
import { t } from "../../i18n";
import type { PropertyFormTexts, PropertyRowView, SituationView } from "./api";
import { Field } from "../../components/Field";
import { CheckField, TextField } from "./HouseholdDialogs";


/** The holder names offered while typing, shared by the tables and this dialog. */
export const holderListId = "situation-holder-suggestions";

export interface PropertyDialogProps {
  /** The property to edit; null to add one. */
  property: PropertyRowView | null;
  wealth: SituationView["wealth"];
  onClose: () => void;
}

/** The add and edit dialog of a real-estate property, with its links to a loan and a rent. */
export function PropertyDialog({ property, wealth, onClose }: PropertyDialogProps) {
  const [values, setValues] = useState<PropertyFormTexts>(
    property
      ? {
          name: property.name,
          estimate: property.estimateField,
          holder: property.holder,
          creditAccountId: property.credit?.id ?? "",
          rentLineId: property.rentLineId ?? "",
          primaryResidence: property.primaryResidence,
        }
      : {
          name: "",
          estimate: "",
          holder: t("situation.wealth.commun"),
          creditAccountId: "",
          rentLineId: "",
          primaryResidence: false,
        },
  );
  const set = (patch: Partial<PropertyFormTexts>) => setValues((current) => ({ ...current, ...patch }));
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  useEffect(() => nameRef.current?.focus(), []);

  const onSubmit = async (event: Event) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    try {
      const answer = await api.command("saveProperty", { ...values, id: property?.id ?? "" });
      if (answer.ok) onClose();
      else setError(answer.error);
    } finally {
      setBusy(false);
    }
  };

  const title = t(property ? "situation.wealth.editProperty" : "situation.wealth.addProperty");
  const staleRent = property?.rentLineStale && property.rentLineId !== null ? property.rentLineId : null;
  return (
    <ModalDialog title={title} titleId="property-dialog-title" onClose={onClose}>
      <form class="form" aria-labelledby="property-dialog-title" onSubmit={onSubmit}>
        <TextField
          id="property-name"
          label={t("situation.wealth.propertyName")}
          inputRef={nameRef}
          value={values.name}
          onInput={(name) => set({ name })}
        />
        <Field id="property-estimate" label={t("situation.wealth.estimate")}>
          <WholeEuroField id="property-estimate" value={values.estimate} onChange={(estimate) => set({ estimate })} />
        </Field>
        <TextField
          id="property-holder"
          label={t("situation.wealth.holder")}
          list={holderListId}
          value={values.holder}
          onInput={(holder) => set({ holder })}
        />
        <Field id="property-credit" label={t("situation.wealth.credit")}>
          <select
            id="property-credit"
            class="input"
            value={values.creditAccountId}
            onChange={(event) => set({ creditAccountId: event.currentTarget.value })}
          >
            <option value="">{t("situation.wealth.noLink")}</option>
            {wealth.creditOptions.map((credit) => (
              <option key={credit.id} value={credit.id}>
                {credit.name}
              </option>
            ))}
          </select>
        </Field>
        <Field
          id="property-rent"
          label={t("situation.wealth.rentLine")}
          hint={wealth.rentOptions.length === 0 ? t("situation.wealth.rentLineHint") : null}
        >
          <select
            id="property-rent"
            class="input"
            value={values.rentLineId}
            onChange={(event) => set({ rentLineId: event.currentTarget.value })}
          >
            <option value="">{t("situation.wealth.noLink")}</option>
            {staleRent !== null && <option value={staleRent}>{t("situation.wealth.rentLineLinked")}</option>}
            {wealth.rentOptions.map((rent) => (
              <option key={rent.id} value={rent.id}>
                {rent.label}
              </option>
            ))}
          </select>
        </Field>
        <CheckField
          label={t("situation.wealth.primary")}
          checked={values.primaryResidence}
          onChange={(primaryResidence) => set({ primaryResidence })}
          hint={t("situation.wealth.primaryHint")}
          hintId="property-primary-hint"
        />
        <DialogFooter error={error} busy={busy} onCancel={onClose} />
      </form>
    </ModalDialog>
  );
}
