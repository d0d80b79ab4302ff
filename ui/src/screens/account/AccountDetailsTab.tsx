import { AmountDisplay } from "../../components/AmountDisplay";
import type { AccountScreenView } from "./api";

/** The Détails tab: the account's labelled values, in the order the host gives them. */
export function AccountDetailsTab({ lines }: { lines: NonNullable<AccountScreenView["details"]> }) {
  return (
    <section class="card account-details">
      <dl class="details-grid">
        {lines.map((line) => (
          <div key={line.label} class="details-item">
            <dt class="details-label muted">{line.label}</dt>
            <dd class="details-value">
              {line.balance ? (
                <AmountDisplay text={line.balance.text} kind="balance" negative={line.balance.negative} />
              ) : (
                line.value
              )}
            </dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
