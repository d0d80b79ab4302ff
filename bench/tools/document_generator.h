/*
 * Builds a synthetic household ledger in memory and returns it as JSON text, with its randomness
 * drawn from one seeded engine. The accounts come first, then the monthly plans of the current
 * accounts, then the operations month by month, which refer back to the ids of both. Household
 * lines and a property follow before everything is joined into one document. Since the steps share
 * the engine, adding, dropping or moving one draw changes the values drawn after it. The account
 * order matters too: current accounts lead and the loan comes last.
 */
#pragma once

// The large document of the benchmarks: several years of a household's
// accounts with internal transfers, budgets and their lines, recurring
// operations, household lines, a loan and savings books. The same options
// always give the same text.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "features/categories/catalogue.h"

namespace calepa::bench {

// The generator uses these values as given. It needs at least two accounts, so that a current
// account exists beside the loan, and a busiestShare between 0 and 1, because it becomes a
// probability.
struct GeneratorOptions {
  int accounts = 8;
  // Counted back from 2026: 10 covers 2016 to 2025, and a smaller value drops the oldest years
  // first.
  int years = 10;
  // A target rather than a cap: the planned operations of a month are written even when they
  // exceed it, and everyday spending fills what remains. The defaults give 120 months of 830, so
  // 99 600 operations.
  int perMonth = 830;
  // The share of the everyday spending of current accounts that goes to the
  // first one on top of its even share, so that one account is much busier
  // than the others (about 38 000 operations with the defaults). 0 gives the
  // even spread of the earlier defaults, record for record.
  double busiestShare = 0.25;
  std::uint64_t seed = 20240615;
};

// Each call advances the engine, so a result depends on all the draws before it. Pass it by
// reference: a copy would replay the same values as the original.
class Generator {
 public:
  explicit Generator(std::uint64_t seed) : random_(seed) {}

  std::string id() {
    // A version-4 identifier drawn from the seeded generator.
    static constexpr char kHex[] = "0123456789abcdef";
    // The dashes are in place from the start, so the loop leaves positions 8, 13, 18 and 23 alone
    // and makes no draw for them.
    std::string text(36, '-');
    for (int i = 0; i < 36; ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) continue;
      text[i] = kHex[random_() & 15];
    }
    // The version digit replaces a digit already drawn, so the loop needs no special case for it.
    text[14] = '4';
    // The variant digit must be 8, 9, a or b: two random bits added to 8 index exactly those four.
    // With the 32 draws of the loop, an identifier costs 33.
    text[19] = kHex[8 + (random_() & 3)];
    return text;
  }
  // Both bounds are included, and low must not exceed high.
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool chance(double probability) { return std::bernoulli_distribution(probability)(random_); }
  // The list must not be empty, since the upper bound would then be -1. The reference points into
  // the caller's vector and lasts no longer than that element.
  template <typename T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937_64 random_;
};

// Pads to at least two digits and does not truncate: 7 gives "07" and 123 gives "123".
inline std::string twoDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

// The month runs from 1 to 12, as it indexes the table directly. February 2024 has 29 days, 1900
// has 28 because centuries are not leap years, and 2000 has 29 because multiples of 400 are.
inline int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Adds a random time of day between 06:00 and 22:59 to a YYYY-MM-DD date. The milliseconds start
// at 100, so they have three digits without padding.
inline std::string stamp(const std::string& date, Generator& random) {
  return date + "T" + twoDigits(random.between(6, 22)) + ":" + twoDigits(random.between(0, 59)) +
         ":" + twoDigits(random.between(0, 59)) + "." + std::to_string(random.between(100, 999)) +
         "Z";
}

// What later steps need to know of an account once its JSON has been moved into the output array.
struct AccountInfo {
  std::string id, name, type;
};

inline std::string generateDocumentText(const GeneratorOptions& options) {
  Generator random(options.seed);
  const int firstYear = 2026 - options.years;
  const std::string created = std::to_string(firstYear) + "-01-01T09:00:00.000Z";

  // Categories of the default catalogue, by direction.
  const auto categories = defaultCategories(created);
  std::vector<std::string> expenseCategories, incomeCategories;
  JsonArray categoryItems, headerItems;
  for (const auto& category : categories) {
    categoryItems.push_back(category->json);
    // The transfer category stays in the document but out of both lists, so a random operation
    // cannot land in it: transfers are written as matched pairs further down.
    if (category->id == kInternalTransferCategoryId) continue;
    // A category whose type is neither "income" nor "expense" passes both tests and can be picked
    // for either direction.
    if (category->type != "income") expenseCategories.push_back(category->id);
    if (category->type != "expense") incomeCategories.push_back(category->id);
  }
  for (const auto& header : defaultCategoryHeaders()) headerItems.push_back(header->json);

  // Accounts: half current accounts, then savings books, an investment account
  // and one loan.
  static const std::vector<std::string> kBanks = {
      "bnp-paribas", "credit-agricole", "boursorama", "la-banque-postale", "fortuneo", "lcl"};
  std::vector<AccountInfo> accounts;
  JsonArray accountItems;
  // With 8 accounts, indexes 0 to 3 are current accounts, 4 and 5 savings books, 6 the investment
  // account and 7 the loan. With 2 there is one current account and the loan; with 3 a savings
  // book sits between them.
  for (int i = 0; i < options.accounts; ++i) {
    AccountInfo info;
    info.id = random.id();
    // The tests go from the end of the list backwards: the loan and the investment account also
    // satisfy the savings test below, so they must be settled first.
    if (i == options.accounts - 1) {
      info.type = "credit";
      info.name = "Prêt immobilier";
    } else if (i == options.accounts - 2 && options.accounts > 3) {
      info.type = "investment";
      info.name = "PEA";
    } else if (i >= options.accounts / 2) {
      info.type = "savings";
      info.name = "Livret " + std::to_string(i);
    } else {
      info.type = "checking";
      info.name = i == 0 ? "Compte joint" : "Compte courant " + std::to_string(i);
    }
    JsonObject account = {{"id", Json(info.id)},
                          {"name", Json(info.name)},
                          {"bankId", Json(random.pick(kBanks))},
                          {"accountType", Json(info.type)}};
    if (info.type == "checking") {
      // The index makes each number different, and its two digits keep the length at 27 characters
      // up to index 99.
      account.emplace_back("iban", Json("FR7630006000011234567890" + twoDigits(i) + "9"));
    }
    // The loan starts at 0 and makes no draw here; the other accounts make one.
    account.emplace_back("initialBalance",
                         Json(info.type == "credit" ? 0 : random.between(0, 500000)));
    if (info.type == "credit") {
      account.emplace_back(
          "credit", Json(JsonObject{{"principal", Json(25000000)},
                                    {"annualRate", Json(3450)},
                                    {"installments", Json(300)},
                                    {"startDate", Json(std::to_string(firstYear) + "-03-05")},
                                    {"insurance", Json(4500)},
                                    {"contractNumber", Json("PR-889-221")}}));
    }
    if (info.type == "savings") {
      account.emplace_back("savings",
                           Json(JsonObject{{"contractNumber", Json("LA-" + std::to_string(i))},
                                           {"contractType", Json("livretA")},
                                           {"annualRate", Json(2400)}}));
    }
    account.emplace_back("includeInTotal", Json(true));
    account.emplace_back("createdAt", Json(created));
    account.emplace_back("updatedAt", Json(created));
    accountItems.emplace_back(std::move(account));
    // The JSON above received copies of these strings, so both the item and this record stay
    // complete.
    accounts.push_back(info);
  }
  // These point into accounts, which must not grow from here on: a reallocation would leave them
  // dangling. Both lists keep the account order, so the current accounts are also the first
  // entries of entering, which the everyday spending relies on.
  std::vector<const AccountInfo*> checking, entering;
  for (const auto& account : accounts) {
    if (account.type == "checking") checking.push_back(&account);
    if (account.type != "credit") entering.push_back(&account);
  }

  // The monthly plan of every current account.
  static const std::vector<std::string> kRecurringLabels = {
      "Loyer",    "Électricité", "Assurance habitation", "Internet",
      "Mutuelle", "Salaire",     "Abonnement téléphone", "Crèche"};
  JsonArray recurringItems, budgetItems, monthAdditionItems, operationItems;
  // Serves recurring operations and budgets alike. Budgets leave the label empty and the day at 0,
  // because their operations use a fixed label and the end of the month.
  struct Plan {
    std::string id, label, categoryId, type;
    int amount, day;
  };
  // Indexed like checking: entry a holds the plans of checking[a].
  std::vector<std::vector<Plan>> recurringByAccount(checking.size());
  std::vector<std::vector<Plan>> budgetsByAccount(checking.size());
  for (std::size_t a = 0; a < checking.size(); ++a) {
    for (const auto& label : kRecurringLabels) {
      // The braces evaluate from left to right, so the draws come in the order id, category,
      // amount, day. Each choice on the label draws from one branch only.
      Plan plan{random.id(),
                label,
                label == "Salaire" ? random.pick(incomeCategories) : random.pick(expenseCategories),
                label == "Salaire" ? "income" : "expense",
                label == "Salaire" ? random.between(180000, 420000) : random.between(1500, 95000),
                random.between(1, 31)};
      // The same id goes into the document and into the plan, which lets the monthly operations
      // link back to this item.
      recurringItems.emplace_back(JsonObject{{"id", Json(plan.id)},
                                             {"accountId", Json(checking[a]->id)},
                                             {"label", Json(plan.label)},
                                             {"categoryId", Json(plan.categoryId)},
                                             {"type", Json(plan.type)},
                                             {"amount", Json(plan.amount)},
                                             {"dayOfMonth", Json(plan.day)},
                                             {"active", Json(true)},
                                             {"createdAt", Json(created)},
                                             {"updatedAt", Json(created)}});
      recurringByAccount[a].push_back(plan);
    }
    // Steps of 7 spread the six budgets over the expense categories without a draw: indexes 0, 7,
    // 14, 21, 28 and 35 when the list is long enough. The remainder wraps them round a shorter
    // list.
    for (int b = 0; b < 6; ++b) {
      Plan plan{random.id(),
                "",
                expenseCategories[static_cast<std::size_t>(b * 7) % expenseCategories.size()],
                "expense",
                random.between(5000, 60000),
                0};
      budgetItems.emplace_back(JsonObject{{"id", Json(plan.id)},
                                          {"accountId", Json(checking[a]->id)},
                                          {"categoryId", Json(plan.categoryId)},
                                          {"amount", Json(plan.amount)},
                                          {"active", Json(true)},
                                          {"createdAt", Json(created)},
                                          {"updatedAt", Json(created)}});
      budgetsByAccount[a].push_back(plan);
    }
  }

  static const std::vector<std::string> kLabels = {"Carrefour Market",
                                                   "Boulangerie Paul",
                                                   "SNCF",
                                                   "Amazon",
                                                   "Pharmacie du Centre",
                                                   "Total Énergies",
                                                   "Fnac",
                                                   "Leroy Merlin",
                                                   "Restaurant Le Zinc",
                                                   "Decathlon",
                                                   "Picard",
                                                   "Cinéma Pathé",
                                                   "Remboursement Sécu",
                                                   "Vinted",
                                                   "Marché bio",
                                                   "Station Shell",
                                                   "Boucherie Dupont",
                                                   "Ikea",
                                                   "Apple Store",
                                                   "Café de la Gare"};

  // Appends one operation. Amounts are passed without a sign, as the type gives the direction. The
  // optional members come in extra, taken by value so that they can be moved out.
  const auto addOperation = [&](const std::string& accountId, const std::string& date,
                                const std::string& label, const std::string& categoryId,
                                const std::string& type, int amount, bool checked,
                                JsonObject extra) {
    // Drawn once and used for both timestamps, so creation and update are equal and fall on the
    // day of the operation.
    const std::string when = stamp(date, random);
    JsonObject op = {
        {"id", Json(random.id())}, {"accountId", Json(accountId)},   {"date", Json(date)},
        {"label", Json(label)},    {"categoryId", Json(categoryId)}, {"type", Json(type)},
        {"amount", Json(amount)},  {"checked", Json(checked)}};
    // Members keep the order in which they are added. The links to a recurring operation or a
    // budget go before the timestamps; other extras, such as destinationAccountId, wait here and
    // go after them.
    JsonObject tail;
    for (auto& member : extra) {
      if (member.first == "recurringOperationId" || member.first == "budgetId") {
        op.push_back(std::move(member));
      } else {
        tail.push_back(std::move(member));
      }
    }
    op.emplace_back("createdAt", Json(when));
    op.emplace_back("updatedAt", Json(when));
    for (auto& member : tail) op.push_back(std::move(member));
    operationItems.emplace_back(std::move(op));
  };

  for (int year = firstYear; year < firstYear + options.years; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const std::string monthKey = std::to_string(year) + "-" + twoDigits(month);
      const int days = daysInMonth(year, month);
      // Brings a day beyond the end of the month back to its last day: 31 gives the 30th in April
      // and the 28th in February 2025. A recurring operation planned for the 31st therefore still
      // appears each month.
      const auto dateOf = [&](int day) { return monthKey + "-" + twoDigits(std::min(day, days)); };
      // Operations before 2025 are all checked. In 2025 the planned ones and the transfers stay
      // unchecked, and everyday ones are checked about half the time.
      const bool past = year < 2025;
      // Counts the month's operations across the three steps below. With the defaults, 4 current
      // accounts with 14 plans each give 56, three transfers bring it to 62, and 768 are left for
      // everyday spending.
      int produced = 0;
      // The plan added to the month: recurring operations and budget lines.
      for (std::size_t a = 0; a < checking.size(); ++a) {
        for (const auto& plan : recurringByAccount[a]) {
          addOperation(checking[a]->id, dateOf(plan.day), plan.label, plan.categoryId, plan.type,
                       plan.amount, past, {{"recurringOperationId", Json(plan.id)}});
          ++produced;
        }
        // The budget's amount is the upper limit of what its line can draw, so a line may be 0 but
        // does not exceed the budget.
        for (const auto& plan : budgetsByAccount[a]) {
          addOperation(checking[a]->id, dateOf(31), "Budget", plan.categoryId, "expense",
                       random.between(0, plan.amount), past, {{"budgetId", Json(plan.id)}});
          ++produced;
        }
        // Records that this account's plan has been added to the month, matching the operations
        // just written.
        monthAdditionItems.emplace_back(
            JsonObject{{"accountId", Json(checking[a]->id)},
                       {"month", Json(monthKey)},
                       {"addedAt", Json(dateOf(1) + "T07:30:00.000Z")}});
      }
      // Internal transfers towards the savings books, as two operations.
      for (std::size_t e = 0; e < entering.size() && produced + 2 <= options.perMonth; ++e) {
        // The investment account receives transfers as well, since only current accounts are
        // skipped.
        if (entering[e]->type == "checking") continue;
        // The remainder shares the transfers among the current accounts: with the defaults,
        // positions 4, 5 and 6 draw on accounts 0, 1 and 2.
        const AccountInfo& from = *checking[e % checking.size()];
        // Date and amount are drawn once, before the two calls, so that both sides of the transfer
        // agree. Days up to 28 exist in every month.
        const std::string date = dateOf(random.between(1, 28));
        const int amount = random.between(2000, 50000);
        // The outgoing side names its destination by id; the incoming side below mentions the
        // source in its label alone.
        addOperation(from.id, date, "Épargne mensuelle", std::string(kInternalTransferCategoryId),
                     "expense", amount, past, {{"destinationAccountId", Json(entering[e]->id)}});
        addOperation(entering[e]->id, date, "Virement reçu de " + from.name,
                     std::string(kInternalTransferCategoryId), "income", amount, past,
                     {{"preserveLabelCase", Json(true)}});
        produced += 2;
      }
      // Everyday spending and a few receipts.
      for (; produced < options.perMonth; ++produced) {
        const bool toChecking = random.chance(0.85);
        // The share is tested before its draw, so 0 consumes no random value and leaves the
        // sequence as it was. Indexing entering with a bound taken from checking works because the
        // current accounts come first in it. By default about 653 of the 768 operations go to
        // current accounts: the first gets some 163 directly and a quarter of the other 490.
        const AccountInfo& account =
            toChecking && options.busiestShare > 0 && random.chance(options.busiestShare)
                ? *checking.front()
                : *entering[static_cast<std::size_t>(
                      toChecking ? random.between(0, static_cast<int>(checking.size()) - 1)
                                 : random.between(0, static_cast<int>(entering.size()) - 1))];
        // Settled before the call, because category, type and amount range must all follow the
        // same direction.
        const bool income = random.chance(0.08);
        addOperation(account.id, dateOf(random.between(1, days)), random.pick(kLabels),
                     income ? random.pick(incomeCategories) : random.pick(expenseCategories),
                     income ? "income" : "expense", random.between(150, income ? 80000 : 25000),
                     past || random.chance(0.5), {});
      }
    }
  }

  // These ids are drawn after all the operations, so changing the number of operations changes
  // them too.
  const JsonArray incomes = {Json(JsonObject{{"id", Json(random.id())},
                                             {"label", Json("Salaire Camille")},
                                             {"monthlyAmount", Json(320000)},
                                             {"monthsInYear", Json(12)},
                                             {"role", Json("salary")},
                                             {"rentCushion", Json(false)},
                                             {"createdAt", Json(created)},
                                             {"updatedAt", Json(created)}}),
                             Json(JsonObject{{"id", Json(random.id())},
                                             {"label", Json("Loyer studio")},
                                             {"monthlyAmount", Json(65000)},
                                             {"monthsInYear", Json(12)},
                                             {"role", Json("rent")},
                                             {"rentCushion", Json(true)},
                                             {"createdAt", Json(created)},
                                             {"updatedAt", Json(created)}})};
  // The monthly amount is the sum of its details, 8000 + 35000 = 43000; change them together.
  const JsonArray expenses = {Json(
      JsonObject{{"id", Json(random.id())},
                 {"label", Json("Charges fixes")},
                 {"monthlyAmount", Json(43000)},
                 {"monthsInYear", Json(12)},
                 {"inDebtRatio", Json(true)},
                 {"details", Json(JsonArray{Json(JsonObject{{"id", Json(random.id())},
                                                            {"label", Json("Assurance auto")},
                                                            {"monthlyAmount", Json(8000)}}),
                                            Json(JsonObject{{"id", Json(random.id())},
                                                            {"label", Json("Taxe foncière")},
                                                            {"monthlyAmount", Json(35000)}})})},
                 {"createdAt", Json(created)},
                 {"updatedAt", Json(created)}})};
  JsonArray wealth;
  for (const auto& account : accounts) {
    wealth.emplace_back(
        JsonObject{{"accountId", Json(account.id)},
                   {"wealthClass", Json(account.type == "investment" ? "investment" : "cash")},
                   {"holder", Json("Camille")}});
  }
  // The loan is the last account, so back() links the property to it.
  const JsonArray properties = {Json(JsonObject{{"id", Json(random.id())},
                                                {"name", Json("Résidence principale")},
                                                {"estimate", Json(38000000)},
                                                {"holder", Json("Camille et Dominique")},
                                                {"primaryResidence", Json(true)},
                                                {"creditAccountId", Json(accounts.back().id)},
                                                {"createdAt", Json(created)},
                                                {"updatedAt", Json(created)}})};

  // The item arrays are moved from here, so later code must not count on their contents.
  const Json document(
      JsonObject{{"version", Json(7)},
                 {"accounts", Json(std::move(accountItems))},
                 {"categoryHeaders", Json(std::move(headerItems))},
                 {"categories", Json(std::move(categoryItems))},
                 {"operations", Json(std::move(operationItems))},
                 {"recurringOperations", Json(std::move(recurringItems))},
                 {"budgets", Json(std::move(budgetItems))},
                 {"monthAdditions", Json(std::move(monthAdditionItems))},
                 {"householdIncomes", Json(incomes)},
                 {"householdExpenses", Json(expenses)},
                 {"savingsCeilings", Json(JsonObject{{"livretA", Json(2295000)},
                                                     {"ldds", Json(1200000)},
                                                     {"lep", Json(1000000)},
                                                     {"livretJeune", Json(160000)},
                                                     {"pel", Json(6120000)},
                                                     {"compteSurLivret", Json(nullptr)},
                                                     {"planEpargneEntreprise", Json(nullptr)},
                                                     {"autre", Json(nullptr)}})},
                 {"situation", Json(JsonObject{{"accountWealth", Json(std::move(wealth))},
                                               {"properties", Json(properties)}})}});
  std::string text;
  writeJson(text, document);
  text.push_back('\n');
  return text;
}

}  // namespace calepa::bench
