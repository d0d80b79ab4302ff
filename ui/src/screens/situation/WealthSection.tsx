import { useEffect, useRef, useState } from "preact/hooks";
import { api } from "../../api/client";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { PlusIcon } from "../../components/icons";
import { t } from "../../i18n";
import { followLink } from "../../router";
import type { CreditRowView, PropertyRowView, SituationView, WealthClassKey, WealthRowView } from "./api";
import { GrossAllocationChart } from "./GrossAllocationChart";
import { LineActions, SituationCard } from "./HouseholdSections";
import { holderListId, PropertyDialog } from "./PropertyDialog";
import { SituationTable } from "./SituationTable";
import type { SituationDialog } from "./SituationScreen";

type Wealth = SituationView["wealth"];

function AccountLink({ id, name }: { id: string; name: string }) {
  const to = `/accounts/${encodeURIComponent(id)}`;
  return (
    <a href={to} onClick={(event) => followLink(event, to)}>
      {name}
    </a>
  );
}

/**
 * One account's row: its class, applied when chosen, and its holder, applied
 * when the field loses the focus (Enter making it lose it). A class chosen
 * while a holder is typed carries that holder, and a change coming back from
 * the host never replaces a holder being typed.
 */
function WealthRow({ row, classes }: { row: WealthRowView; classes: Wealth["classes"] }) {
  const [text, setText] = useState(row.holder);
  const typing = useRef(false);
  // The field starts again from the stored holder whenever that changes.
  useEffect(() => {
    if (!typing.current) setText(row.holder);
  }, [row.holder]);
  const apply = (wealthClass: WealthClassKey, holder: string) =>
    void api.run("setAccountWealth", { accountId: row.accountId, wealthClass, holder });
  return (
    <tr>
      <td class="situation-text" title={row.name}>
        <AccountLink id={row.accountId} name={row.name} />
      </td>
      <td>
        <select
          class="input"
          aria-label={row.classLabel}
          value={row.wealthClass}
          onChange={(event) => apply(event.currentTarget.value as WealthClassKey, text)}
        >
          {classes.map((option) => (
            <option key={option.key} value={option.key}>
              {option.text}
            </option>
          ))}
        </select>
      </td>
      <td>
        <input
          class="input situation-holder-input"
          type="text"
          autoComplete="off"
          list={holderListId}
          aria-label={row.holderLabel}
          value={text}
          onFocus={() => (typing.current = true)}
          onInput={(event) => setText(event.currentTarget.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              event.currentTarget.blur();
            }
          }}
          onBlur={() => {
            typing.current = false;
            if (text.trim() !== row.holder) apply(row.wealthClass, text);
          }}
        />
      </td>
      <td class="situation-number">{row.balance}</td>
    </tr>
  );
}

function WealthTable({
  id,
  title,
  lead,
  rows,
  classes,
  total,
}: {
  id: string;
  title: string;
  lead: string;
  rows: WealthRowView[];
  classes: Wealth["classes"];
  total?: string;
}) {
  return (
    <section class="situation-subsection" aria-labelledby={id}>
      <h3 id={id} class="situation-subtitle">
        {title}
      </h3>
      <p class="muted">{lead}</p>
      <SituationTable
        titleId={id}
        kind="wealth"
        columns={[
          { text: t("situation.wealth.account") },
          { text: t("situation.wealth.classLabel") },
          { text: t("situation.wealth.holder") },
          { text: t("situation.wealth.balance"), number: true },
        ]}
      >
        <tbody>
          {rows.map((row) => (
            <WealthRow key={row.accountId} row={row} classes={classes} />
          ))}
        </tbody>
        {total !== undefined && (
          <tfoot>
            <tr class="situation-total-row">
              <th scope="row">{t("situation.wealth.total")}</th>
              <td />
              <td />
              <td class="situation-number">{total}</td>
            </tr>
          </tfoot>
        )}
      </SituationTable>
    </section>
  );
}

function PropertyTable({
  properties,
  onDialog,
}: {
  properties: PropertyRowView[];
  onDialog: (dialog: SituationDialog, event: MouseEvent) => void;
}) {
  return (
    <SituationTable
      titleId="situation-real-estate-title"
      kind="property"
      columns={[
        { text: t("situation.wealth.propertyName") },
        { text: t("situation.wealth.estimate"), number: true },
        { text: t("situation.wealth.holder") },
        { text: t("situation.wealth.credit") },
        { text: t("situation.wealth.primary") },
      ]}
      actions
    >
      <tbody>
        {properties.map((property) => (
          <tr key={property.id}>
            <td class="situation-text" title={property.name}>{property.name}</td>
            <td class="situation-number">{property.estimate}</td>
            <td class="situation-text" title={property.holder}>{property.holder}</td>
            <td class="situation-text" title={property.credit?.name}>
              {property.credit && <AccountLink id={property.credit.id} name={property.credit.name} />}
            </td>
            <td>{property.primaryResidence ? t("situation.wealth.primary") : ""}</td>
            <td>
              <LineActions
                editName={property.editLabel}
                editTitle={t("situation.wealth.editProperty")}
                deleteName={property.deleteLabel}
                deleteTitle={t("situation.wealth.deletePropertyTitle")}
                onEdit={(event) => onDialog({ kind: "property", id: property.id }, event)}
                onDelete={(event) => onDialog({ kind: "deleteProperty", id: property.id }, event)}
              />
            </td>
          </tr>
        ))}
      </tbody>
    </SituationTable>
  );
}

function HoldersTable({ holders }: { holders: Wealth["holders"] }) {
  return (
    <section class="situation-subsection" aria-labelledby="situation-holders-title">
      <h3 id="situation-holders-title" class="situation-subtitle">
        {t("situation.wealth.holdersTitle")}
      </h3>
      <p class="muted">{t("situation.wealth.holdersLead")}</p>
      <SituationTable
        titleId="situation-holders-title"
        kind="holders"
        columns={[{ text: t("situation.wealth.holder") }, { text: t("situation.wealth.balance"), number: true }]}
      >
        <tbody>
          {holders.map((group) => (
            <tr key={group.holder}>
              <td class="situation-text" title={group.holder}>{group.holder}</td>
              <td class="situation-number">{group.amount}</td>
            </tr>
          ))}
        </tbody>
      </SituationTable>
    </section>
  );
}

function CreditCells({ credit }: { credit: CreditRowView }) {
  if (!credit.complete) return <td colSpan={9} />;
  return (
    <>
      <td class="situation-number">{credit.monthly}</td>
      <td class="situation-number">{credit.remainingCapital}</td>
      <td class="situation-number">{credit.principal}</td>
      <td class="situation-number">{credit.rate}</td>
      <td class="situation-number">{credit.startDate}</td>
      <td class="situation-number">{credit.installments}</td>
      <td class="situation-number">{credit.endDate}</td>
      <td class="situation-number">{credit.remainingMonths}</td>
      <td class="situation-number">{credit.remainingShare}</td>
    </>
  );
}

function LiabilitiesSection({ wealth }: { wealth: Wealth }) {
  const columns = [
    "monthly",
    "remainingCapital",
    "principal",
    "rate",
    "startDate",
    "installments",
    "endDate",
    "remainingMonths",
    "remainingShare",
  ];
  return (
    <section class="situation-subsection" aria-labelledby="situation-liabilities-title">
      <h3 id="situation-liabilities-title" class="situation-subtitle">
        {t("situation.wealth.liabilitiesTitle")}
      </h3>
      {wealth.creditsIncomplete && <p class="muted">{t("situation.wealth.liabilitiesIncomplete")}</p>}
      {wealth.credits.length === 0 ? (
        <p class="muted">{t("situation.wealth.liabilitiesEmpty")}</p>
      ) : (
        <SituationTable
          titleId="situation-liabilities-title"
          kind="liabilities"
          columns={[
            { text: t("situation.wealth.account") },
            ...columns.map((column) => ({ text: t(`situation.wealth.${column}`), number: true })),
          ]}
        >
          <tbody>
            {wealth.credits.map((credit) => (
              <tr key={credit.id}>
                <td class="situation-text" title={credit.name}>
                  <AccountLink id={credit.id} name={credit.name} />
                </td>
                <CreditCells credit={credit} />
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr class="situation-total-row">
              <th scope="row">{t("situation.wealth.total")}</th>
              <td class="situation-number">{wealth.liabilityMonthly}</td>
              <td class="situation-number">{wealth.liabilityCapital}</td>
              <td colSpan={7} />
            </tr>
          </tfoot>
        </SituationTable>
      )}
    </section>
  );
}

function OmittedTable({ wealth }: { wealth: Wealth }) {
  return (
    <WealthTable
      id="situation-omitted-title"
      title={t("situation.wealth.omittedTitle")}
      lead={t("situation.wealth.omittedLead")}
      rows={wealth.omitted}
      classes={wealth.classes}
    />
  );
}

export interface WealthSectionProps {
  view: SituationView;
  dialog: SituationDialog | null;
  onDialog: (dialog: SituationDialog, event: MouseEvent) => void;
  onClose: () => void;
}

/** Accounts by class and holder, real estate, the gross allocation and the liabilities. */
export function WealthSection({ view, dialog, onDialog, onClose }: WealthSectionProps) {
  const { wealth } = view;
  const addProperty = (variant: "primary" | "secondary") => (
    <Button variant={variant} onClick={(event) => onDialog({ kind: "property", id: null }, event)}>
      <PlusIcon />
      {t("situation.wealth.addProperty")}
    </Button>
  );
  const editing = dialog?.kind === "property" ? dialog : null;
  return (
    <SituationCard id="situation-wealth-title" title={t("situation.wealthTitle")}>
      <datalist id={holderListId}>
        {wealth.holderSuggestions.map((holder) => (
          <option key={holder} value={holder} />
        ))}
      </datalist>
      {!wealth.hasContent ? (
        <>
          <p class="muted">{t("situation.wealthEmpty")}</p>
          {wealth.omitted.length > 0 && <OmittedTable wealth={wealth} />}
          <div>{addProperty("primary")}</div>
        </>
      ) : (
        <>
          {wealth.included.length > 0 && (
            <WealthTable
              id="situation-financial-title"
              title={t("situation.wealth.financialTitle")}
              lead={t("situation.wealth.financialLead")}
              rows={wealth.included}
              classes={wealth.classes}
            />
          )}
          {wealth.outsideNet.length > 0 && (
            <WealthTable
              id="situation-outside-title"
              title={t("situation.wealth.outsideTitle")}
              lead={t("situation.wealth.outsideLead")}
              rows={wealth.outsideNet}
              classes={wealth.classes}
              total={wealth.outsideNetTotal}
            />
          )}
          {wealth.omitted.length > 0 && <OmittedTable wealth={wealth} />}
          <section class="situation-subsection" aria-labelledby="situation-real-estate-title">
            <div class="situation-subsection-head">
              <h3 id="situation-real-estate-title" class="situation-subtitle">
                {t("situation.wealth.realEstateTitle")}
              </h3>
              {addProperty("secondary")}
            </div>
            {wealth.properties.length === 0 ? (
              <p class="muted">{t("situation.wealth.realEstateEmpty")}</p>
            ) : (
              <PropertyTable properties={wealth.properties} onDialog={onDialog} />
            )}
          </section>
          <section class="situation-subsection" aria-labelledby="situation-allocation-title">
            <h3 id="situation-allocation-title" class="situation-subtitle">
              {t("situation.wealth.allocationTitle")}
            </h3>
            <GrossAllocationChart allocation={wealth.allocation} />
          </section>
          {wealth.included.length > 0 && <HoldersTable holders={wealth.holders} />}
          <LiabilitiesSection wealth={wealth} />
        </>
      )}
      {editing && (
        <PropertyDialog
          property={editing.id === null ? null : (wealth.properties.find((p) => p.id === editing.id) ?? null)}
          wealth={wealth}
          onClose={onClose}
        />
      )}
      {dialog?.kind === "deleteProperty" && (
        <ConfirmDialog
          title={t("situation.wealth.deletePropertyTitle")}
          message={t("situation.wealth.deleteProperty")}
          onCancel={onClose}
          onConfirm={() => {
            const id = dialog.id;
            onClose();
            void api.run("deleteProperty", { id });
          }}
        />
      )}
    </SituationCard>
  );
}

/** The net worth in large type, with how it is obtained. */
export function NetWorthCard({ net }: { net: string }) {
  return (
    <SituationCard id="situation-net-title" title={t("situation.netTitle")} lead={t("situation.netLead")}>
      <p class="amount situation-big-figure">{net}</p>
    </SituationCard>
  );
}
