// A small household that fills every screen: a checking account with
// categorised operations, a recurring transfer and a budget, a savings account,
// loans, and an income of the household.
import type { APIRequestContext } from "@playwright/test";
import { addAccount, addOperation, command, localDate, monthDate, runningLoan } from "./account-api";
import type { Calepa } from "./fixtures";
import type { RecurringFormTexts } from "../../ui/src/screens/account/budgets/api";
import type { IncomeFormTexts } from "../../ui/src/screens/situation/api";

export interface Household {
  checking: string;
  loan: string;
}

export async function addHousehold(request: APIRequestContext, calepa: Calepa): Promise<Household> {
  const checking = await addAccount(request, calepa, { name: "Compte Marie" });
  const joint = await addAccount(request, calepa, { name: "Compte joint Marie et Paul" });
  await addAccount(request, calepa, { name: "Livret A", accountType: "savings" });
  for (let rank = 1; rank <= 12; rank++) {
    await addOperation(request, calepa, checking, {
      date: localDate(-rank * 3),
      label: `Achat ${rank}`,
      type: "expense",
      amount: 1234 * rank,
      categoryId: rank % 2 ? "hyper-supermarches" : "restaurant",
    });
  }
  await addOperation(request, calepa, checking, { date: monthDate(0, 1), label: "Salaire", type: "income", amount: 250000, categoryId: "salaires" });
  const transfer: RecurringFormTexts = {
    label: "Épargne",
    type: "expense",
    categoryId: "virement-interne",
    destinationAccountId: joint,
    day: "5",
    amount: "300",
  };
  await command(request, calepa, "createRecurringOperation", { accountId: checking, ...transfer });
  await command(request, calepa, "saveBudget", { id: "", accountId: checking, categoryId: "hyper-supermarches", amount: "400" });
  const loan = await addAccount(request, calepa, {
    name: "Prêt immobilier",
    accountType: "credit",
    credit: { ...runningLoan("150 000", "240"), annualRate: "2,5" },
  });
  await addAccount(request, calepa, { name: "Prêt auto", accountType: "credit", credit: runningLoan("12 000", "48") });
  const income: IncomeFormTexts = { label: "Salaire de Paul", amount: "2 000", months: "12", role: "salary", rentCushion: false };
  await command(request, calepa, "saveIncome", { id: "", ...income });
  return { checking, loan };
}
