// Accounts and operations made through the host's commands, for the account screen's tests.
import type { APIRequestContext } from "@playwright/test";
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

export async function command(request: APIRequestContext, calepa: Calepa, name: string, body: object) {
  const response = await request.post(`${calepa.origin}/api/commands/${name}`, {
    data: body,
    headers: { "X-Calepa-Token": calepa.token },
  });
  expect(response.status(), `${name}: ${await response.text()}`).toBe(200);
  const answer = await response.json();
  expect(answer.ok, JSON.stringify(answer)).toBe(true);
  return answer as { ok: true; revision: number; id?: string };
}

export async function addAccount(request: APIRequestContext, calepa: Calepa, fields: Record<string, string>) {
  const answer = await command(request, calepa, "saveAccount", {
    initialBalance: "0",
    accountType: "checking",
    bankId: "lcl",
    ...fields,
  });
  return answer.id!;
}

export interface NewOperation {
  date: string;
  label: string;
  type: "expense" | "income";
  /** Whole cents. */
  amount: number;
  categoryId?: string;
  checked?: boolean;
}

export async function addOperation(request: APIRequestContext, calepa: Calepa, accountId: string, operation: NewOperation) {
  const answer = await command(request, calepa, "addOperation", { accountId, ...operation });
  return answer.id!;
}
