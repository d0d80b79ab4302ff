// Accounts and operations made through the host's commands, for the account screen's tests.
// Commands and views are typed by the page's own maps (type-only imports: Playwright loads
// none of the page's code), so a wrong name or argument fails `tsc -p e2e`.
import type { APIRequestContext } from "@playwright/test";
import type { CommandMap, CommandName, ViewMap, ViewName } from "../../ui/src/api/endpoints";
import type { OperationArgs, SaveAccountArgs } from "../../ui/src/screens/accounts/api";
import { expect, type Calepa } from "./fixtures";

/** Amounts are written with no-break spaces. */
export const nb = (text: string) => text.replace(/ /g, "\u00a0");

const pad = (n: number) => String(n).padStart(2, "0");
const isoDate = (day: Date) => `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;

/** The local date `offsetDays` away from today, YYYY-MM-DD. */
export function localDate(offsetDays: number): string {
  const day = new Date();
  day.setDate(day.getDate() + offsetDays);
  return isoDate(day);
}

/** Day `day` of the month `offsetMonths` away from the current one (day 0: the last day of the month before). */
export function monthDate(offsetMonths: number, day: number): string {
  const now = new Date();
  return isoDate(new Date(now.getFullYear(), now.getMonth() + offsetMonths, day));
}

/** "10/01/2027" for 2027-01-10. */
export const shortDate = (date: string) => date.split("-").reverse().join("/");

const token = (calepa: Calepa) => ({ "X-Calepa-Token": calepa.token });

/** Runs a command that must succeed; its answer as the page types it. */
export async function command<C extends CommandName>(
  request: APIRequestContext,
  calepa: Calepa,
  name: C,
  body: CommandMap[C]["args"],
): Promise<CommandMap[C]["answer"]> {
  const response = await request.post(`${calepa.origin}/api/commands/${name}`, { data: body, headers: token(calepa) });
  expect(response.status(), `${name}: ${await response.text()}`).toBe(200);
  const answer = await response.json();
  expect(answer.ok, JSON.stringify(answer)).toBe(true);
  return answer as CommandMap[C]["answer"];
}

/** Reads a view with the inputs the page would send; its model as the page types it. */
export async function view<V extends ViewName>(
  request: APIRequestContext,
  calepa: Calepa,
  name: V,
  params: ViewMap[V]["params"],
): Promise<ViewMap[V]["model"]> {
  const query = new URLSearchParams(Object.entries(params).map(([key, value]) => [key, String(value)]));
  const response = await request.get(`${calepa.origin}/api/views/${name}?${query}`, { headers: token(calepa) });
  expect(response.status()).toBe(200);
  return (await response.json()) as ViewMap[V]["model"];
}

export async function addAccount(
  request: APIRequestContext,
  calepa: Calepa,
  fields: Partial<SaveAccountArgs> & Pick<SaveAccountArgs, "name">,
) {
  const answer = await command(request, calepa, "saveAccount", {
    initialBalance: "0",
    accountType: "checking",
    bankId: "lcl",
    ...(fields.accountType === "credit" && !fields.credit ? { credit: repaidLoan } : {}),
    ...fields,
  });
  return answer.id;
}

/**
 * Complete terms of a loan repaid long ago, for a credit account whose terms
 * do not matter: a credit account is saved with complete terms only, and this
 * one owes nothing today.
 */
export const repaidLoan = {
  contractNumber: "",
  amount: "1 000",
  annualRate: "1",
  installments: "12",
  startDate: "2000-01-15",
  insurance: "0",
};

/**
 * Complete terms of an interest-free loan whose first installment falls next
 * month: today it still owes its whole amount, and each installment is the
 * amount divided by their number.
 */
export const runningLoan = (amount: string, installments: string) => ({
  contractNumber: "",
  amount,
  annualRate: "0",
  installments,
  startDate: monthDate(1, 10),
  insurance: "0",
});

/** An operation of the account, its amount in whole cents. */
export type NewOperation = Omit<OperationArgs, "accountId" | "amount" | "amountText"> & { amount: number };

export async function addOperation(request: APIRequestContext, calepa: Calepa, accountId: string, operation: NewOperation) {
  const answer = await command(request, calepa, "addOperation", { accountId, ...operation });
  return answer.id;
}
