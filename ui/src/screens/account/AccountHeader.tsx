import { AmountDisplay } from "../../components/AmountDisplay";
import { t } from "../../i18n";
import { followLink } from "../../router";
import type { AccountScreenView } from "./api";

export function BackLink() {
  return (
    <a class="back-link" href="/accounts" onClick={(event) => followLink(event, "/accounts")}>
      <span aria-hidden="true">‹</span> {t("operations.back")}
    </a>
  );
}

export interface AccountHeaderProps {
  account: NonNullable<AccountScreenView["account"]>;
  balances: AccountScreenView["balances"];
}

/** The account's identity on the left, its balances on the right. */
export function AccountHeader({ account, balances }: AccountHeaderProps) {
  return (
    <header class="account-header">
      <div class="account-identity">
        <BackLink />
        <h1 class="page-title">{account.name}</h1>
        <p class="page-subtitle muted account-subtitle">{account.subtitle}</p>
      </div>
      {balances && (
        <div class="account-balances">
          <span class="account-balance-today">
            <AmountDisplay text={balances.today.text} kind="balance" negative={balances.today.negative} />
          </span>
          <span class="account-balance-caption muted">{balances.caption}</span>
          <span class="account-balance-upcoming">
            {t("operations.balanceAfterUpcoming")}{" "}
            <AmountDisplay
              text={balances.afterUpcoming.text}
              kind="balance"
              negative={balances.afterUpcoming.negative}
            />
          </span>
        </div>
      )}
    </header>
  );
}
