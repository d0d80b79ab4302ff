import { useState } from "preact/hooks";
import { api } from "../../api/client";
import { AmountDisplay } from "../../components/AmountDisplay";
import { Button } from "../../components/Button";
import { ConfirmDialog } from "../../components/ConfirmDialog";
import { EmptyState } from "../../components/EmptyState";
import { PageHeader } from "../../components/PageHeader";
import { ImportStatementButton } from "../../components/statements/StatementActions";
import { ProgressBar } from "../../components/ProgressBar";
import { t } from "../../i18n";
import { GivenFileNotice } from "../../components/GivenFileNotice";
import { navigate } from "../../router";
import { useView } from "../../useView";
import "./accounts.css";
import { AccountDialog } from "./AccountDialog";
import type { AccountCardView, AccountSectionView } from "./api";
import { BinIcon, CalendarIcon, ChevronIcon, MagnifierIcon, PencilIcon } from "./icons";

type OpenDialog = { mode: "add" } | { mode: "edit"; accountId: string } | null;

function followLink(event: MouseEvent, to: string): void {
  // Modified clicks keep their usual meaning (a new tab, a new window).
  if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) return;
  event.preventDefault();
  navigate(to);
}

function AccountCard({
  card,
  onEdit,
  onDelete,
}: {
  card: AccountCardView;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const href = `/accounts/${encodeURIComponent(card.id)}`;
  return (
    <li class="account-card card">
      <a class="account-card-link" href={href} onClick={(event) => followLink(event, href)}>
        <span class="account-card-main">
          <span class="account-card-title">
            <strong class="account-name">{card.name}</strong>
            {card.numbers.map((number) => (
              <span key={number} class="account-number muted">
                {number}
              </span>
            ))}
          </span>
          <span class="account-bank muted">{card.bank}</span>
          {card.upcoming && (
            <span class="account-upcoming">
              <span class={card.upcoming.negative ? "amount-balance-negative" : "amount-balance-positive"}>
                {card.upcoming.text}
              </span>{" "}
              {t("accounts.upcoming")}
            </span>
          )}
        </span>
        <span class={`account-card-figure${card.figure.kind === "plain" ? " balance-remaining" : ""}`}>
          <AmountDisplay text={card.figure.text} kind={card.figure.kind} negative={card.figure.negative} />
          {card.progress && (
            <ProgressBar percent={card.progress.percent} label={card.progress.label} tone={card.progress.tone} />
          )}
        </span>
        <ChevronIcon />
      </a>
      <button
        type="button"
        class="icon-button"
        aria-label={t("accounts.edit")}
        title={t("accounts.edit")}
        onClick={onEdit}
      >
        <PencilIcon />
      </button>
      <button
        type="button"
        class="icon-button account-delete"
        aria-label={t("accounts.delete")}
        title={t("accounts.delete")}
        onClick={onDelete}
      >
        <BinIcon />
      </button>
    </li>
  );
}

function AccountSection({
  section,
  onEdit,
  onDelete,
}: {
  section: AccountSectionView;
  onEdit: (id: string) => void;
  onDelete: (id: string) => void;
}) {
  const headingId = `accounts-section-${section.type}`;
  return (
    <section class="account-section" aria-labelledby={headingId}>
      <h2 class="account-section-heading">
        <span id={headingId}>{section.heading}</span>
        {section.creditCalendar && (
          <a
            class="icon-button"
            href="/accounts/credits"
            aria-label={t("accounts.credit.calendar")}
            title={t("accounts.credit.calendar")}
            onClick={(event) => followLink(event, "/accounts/credits")}
          >
            <CalendarIcon />
          </a>
        )}
      </h2>
      <ul class="account-list">
        {section.cards.map((card) => (
          <AccountCard
            key={card.id}
            card={card}
            onEdit={() => onEdit(card.id)}
            onDelete={() => onDelete(card.id)}
          />
        ))}
      </ul>
    </section>
  );
}

export function AccountsScreen() {
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const view = useView("accounts", { q: search });
  // The file card's notice of a file named at start and not opened.
  const settings = useView("settings", {});

  if (!view) return null;
  const openAdd = () => setDialog({ mode: "add" });

  return (
    <div class="page accounts-screen">
      <PageHeader title={t("accounts.allTitle")}>
        {view.hasAccounts && (
          <div class="page-header-actions">
            <ImportStatementButton accountId="" />
            <Button onClick={openAdd}>{t("accounts.add")}</Button>
          </div>
        )}
      </PageHeader>
      {settings && <GivenFileNotice view={settings} />}
      {view.hasAccounts && (
        <label class="account-search">
          <MagnifierIcon />
          <input
            class="input"
            type="search"
            placeholder={t("accounts.search")}
            aria-label={t("accounts.search")}
            value={search}
            onInput={(event) => setSearch(event.currentTarget.value)}
          />
        </label>
      )}
      {!view.hasAccounts && dialog === null && (
        <EmptyState
          title={t("accounts.emptyTitle")}
          body={t("accounts.emptyBody")}
          action={<Button onClick={openAdd}>{t("accounts.add")}</Button>}
        />
      )}
      {view.hasAccounts && (
        <div class="account-sections">
          {view.noMatch && <p class="muted">{t("accounts.noMatch")}</p>}
          {view.sections.map((section) => (
            <AccountSection
              key={section.type}
              section={section}
              onEdit={(accountId) => setDialog({ mode: "edit", accountId })}
              onDelete={setDeleting}
            />
          ))}
        </div>
      )}
      {dialog && (
        <AccountDialog accountId={dialog.mode === "edit" ? dialog.accountId : null} onClose={() => setDialog(null)} />
      )}
      {deleting !== null && (
        <ConfirmDialog
          title={t("accounts.delete")}
          message={t("accounts.confirmDelete")}
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            const id = deleting;
            setDeleting(null);
            void api.run("deleteAccount", { id });
          }}
        />
      )}
    </div>
  );
}
