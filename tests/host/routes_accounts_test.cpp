/*
 * Drives the account, operation and transfer commands and the account views through the route
 * table, then checks both the JSON answers and the document they leave behind. A test first
 * creates accounts with saveAccount, sends further commands, and reads the effect from a view or
 * straight from the store's document. Refusals come in two kinds: a form error is status 200 with
 * ok false, a code and a French sentence, while a malformed request is status 400. To show that a
 * refusal changed nothing, the tests compare the document's revision before and after it. Within a
 * test, later steps build on the ids, balances and operations of earlier ones, so their order
 * matters.
 */
#include "host/routes_accounts.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/clock.h"
#include "core/dates.h"
#include "features/accounts/account.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "route_test_support.h"

namespace calepa {
namespace {

// The host's route table in desktop mode over a real store in a fresh folder.
class AccountRoutesTest : public testing::RouteTest {
 protected:
  // Sends saveAccount and returns the id from the answer. Fields that hold an "id" edit that
  // account, so the same helper serves for both uses. The checks are EXPECT because ASSERT macros
  // return without a value and can't stand in a function that returns a string.
  std::string addAccount(JsonObject fields) {
    Answer answer = command("saveAccount", Json(std::move(fields)));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.find("ok")->asBool()) << writeJson(answer.body);
    return std::string(answer.body.find("id")->asString());
  }

  // The result refers into the argument, so a caller that passes the temporary answer of view()
  // has to copy the card or finish with it in the same expression. With no section or no card,
  // at(0) throws and the test fails there.
  const Json& firstCard(const Json& accounts) {
    return accounts.find("sections")->asArray().at(0).find("cards")->asArray().at(0);
  }
};

// One account goes through the form: refusals on an empty document, a creation, then two edits
// under the same id. The single account counted near the end shows that an "id" edits in place and
// adds nothing.
TEST_F(AccountRoutesTest, SaveAccountChecksTheFormThenAddsAndEdits) {
  struct Case {
    JsonObject fields;
    std::string_view code;
    std::string_view error;
  };
  // The codes also fix the order of the checks. The second case has both an empty bank and the
  // unreadable balance "x", and must answer bankRequired. A name made of spaces counts as empty,
  // and "1,234" fails because an amount takes at most two decimals. The rate case carries a
  // readable amount, so that "3,5,1" is what gets refused; the last case has no credit terms, and
  // the amount is the first one missed.
  const Case refused[] = {
      {{{"name", Json("  ")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}},
       "nameRequired",
       "Le nom est obligatoire."},
      {{{"name", Json("Courant")}, {"bankId", Json("")}, {"initialBalance", Json("x")}},
       "bankRequired",
       "La banque est obligatoire."},
      {{{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("1,234")}},
       "invalidAmount",
       "Le montant n’est pas valide."},
      // A credit's terms are read from its "credit" member, after the name and bank.
      {{{"name", Json("Prêt")},
        {"bankId", Json("lcl")},
        {"accountType", Json("credit")},
        {"credit", Json(JsonObject{{"amount", Json("1000")}, {"annualRate", Json("3,5,1")}})}},
       "invalidRate",
       "Le taux d’intérêt n’est pas valide."},
      {{{"name", Json("Prêt")}, {"bankId", Json("lcl")}, {"accountType", Json("credit")}},
       "invalidAmount",
       "Le montant n’est pas valide."},
  };
  // Read once before the loop: the comparison after it covers all the refusals together.
  const std::uint64_t before = revision();
  for (const Case& c : refused) {
    const Answer answer = command("saveAccount", Json(c.fields));
    EXPECT_EQ(answer.status, 200);
    EXPECT_FALSE(answer.body.find("ok")->asBool());
    EXPECT_EQ(answer.body.find("code")->asString(), c.code);
    EXPECT_EQ(answer.body.find("error")->asString(), c.error);
  }
  EXPECT_EQ(revision(), before);
  EXPECT_FALSE(view("accounts").find("hasAccounts")->asBool());

  // Typed loosely on purpose: spaces around the name, a lower-case IBAN in groups, one decimal.
  // The name comes back trimmed, the IBAN in capitals without spaces, and "-150,5" as -150,50.
  const std::string id = addAccount({{"name", Json(" Courant ")},
                                     {"bankId", Json("lcl")},
                                     {"accountType", Json("checking")},
                                     {"iban", Json("fr76 3000 6000 0112 3456")},
                                     {"initialBalance", Json("-150,5")}});
  const Json card = firstCard(view("accounts"));
  EXPECT_EQ(card.find("name")->asString(), "Courant");
  // The card shows just the last four digits of the IBAN; the dialog below gives it in full, since
  // it is edited there.
  EXPECT_EQ(*card.find("numbers"), Json(JsonArray{Json("n° •••• 3456")}));
  EXPECT_EQ(card.find("figure")->find("text")->asString(), "−150,50\u00A0€");

  const Json dialog = view("accountDialog?id=" + id);
  EXPECT_EQ(dialog.find("mode")->asString(), "edit");
  EXPECT_EQ(dialog.find("values")->find("iban")->asString(), "FR763000600001123456");
  // The field's value has a plain hyphen and no currency, unlike the card's figure with its
  // typographic minus, no-break space and euro sign.
  EXPECT_EQ(dialog.find("values")->find("initialBalance")->asString(), "-150,50");

  // To a savings book the IBAN stays; to a credit account it goes, with the balance.
  addAccount({{"id", Json(id)},
              {"name", Json("Livret")},
              {"bankId", Json("lcl")},
              {"accountType", Json("savings")},
              {"initialBalance", Json("10")}});
  // The edit above sent no "iban" and the number is still there: a missing member leaves the
  // stored IBAN as it was.
  EXPECT_EQ(*firstCard(view("accounts")).find("numbers"), Json(JsonArray{Json("n° •••• 3456")}));
  addAccount({{"id", Json(id)},
              {"name", Json("Prêt")},
              {"bankId", Json("lcl")},
              {"accountType", Json("credit")},
              {"initialBalance", Json("10")},
              {"credit", Json(JsonObject{{"amount", Json("1000")},
                                         {"annualRate", Json("2")},
                                         {"installments", Json("12")},
                                         {"startDate", Json("2024-01-31")},
                                         {"insurance", Json("0")}})}});
  // For a credit account the "10" sent as initialBalance is not kept, hence a figure of 0,00 €.
  // The list of numbers is present but empty, not missing.
  const Json loan = firstCard(view("accounts"));
  EXPECT_EQ(*loan.find("numbers"), Json(JsonArray{}));
  EXPECT_EQ(loan.find("figure")->find("text")->asString(), "0,00\u00A0€");
  EXPECT_EQ(storage->appStore().data()->accounts.size(), 1u);

  // Editing an account that is gone changes nothing.
  const std::uint64_t edited = revision();
  // The other fields are valid, so the unknown id is the only ground for refusal. It answers 400,
  // not a form error, and the dialog's view does the same.
  const Answer gone = command("saveAccount", Json(JsonObject{{"id", Json("nope")},
                                                             {"name", Json("X")},
                                                             {"bankId", Json("lcl")},
                                                             {"initialBalance", Json("0")}}));
  EXPECT_EQ(gone.status, 400);
  EXPECT_EQ(revision(), edited);
  EXPECT_EQ(send("GET", "/api/views/accountDialog?id=nope").status, 400);
}

// The checking account's figure runs through 1000 € at the start, 960 after an expense of 40, 860
// after a transfer of 100, 850 when the expense is raised to 50, 900 when it is deleted, and −100
// when the opening balance becomes 0. Each value depends on the steps before it.
TEST_F(AccountRoutesTest, OperationsMoveTheFiguresOfTheCards) {
  const std::string today = todayDate(clock);
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("1000")}});
  const std::string livret = addAccount({{"name", Json("Livret")},
                                         {"bankId", Json("lcl")},
                                         {"accountType", Json("savings")},
                                         {"initialBalance", Json("0")}});
  // find() gives null for a missing member, so an answer without an id yields "" and the test can
  // go on to report its failures.
  const auto add = [&](JsonObject body) {
    const Answer answer = command("addOperation", Json(std::move(body)));
    EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
    return std::string(answer.body.find("id") ? answer.body.find("id")->asString() : "");
  };
  // Dated one month back, whatever the variable's name says; what matters is that the date is
  // past, so the expense counts in the figure. Amounts are positive cents and the type gives the
  // direction: 4000 as an expense takes 40 € off.
  const std::string yesterday = add({{"accountId", Json(courant)},
                                     {"date", Json(addMonthsToDate(today, -1))},
                                     {"label", Json("Courses")},
                                     {"type", Json("expense")},
                                     {"amount", Json(4000)}});
  // Dated one month ahead, this income stays out of the figure and shows under "upcoming" instead,
  // as +1 500,00 €.
  add({{"accountId", Json(courant)},
       {"date", Json(addMonthsToDate(today, 1))},
       {"label", Json("Salaire")},
       {"type", Json("income")},
       {"amount", Json(150000)}});
  Json card = firstCard(view("accounts"));
  EXPECT_EQ(card.find("figure")->find("text")->asString(), "960,00\u00A0€");
  EXPECT_EQ(card.find("upcoming")->find("text")->asString(), "+1\u00A0500,00\u00A0€");
  // The query is in lower case while the label is "Salaire". Only the checking account has such an
  // operation, so a single section is expected.
  EXPECT_EQ(view("accounts?q=salaire").find("sections")->asArray().size(), 1u);

  // A transfer dated today counts at once: 100 € leaves this account. Its other side is checked at
  // the end, on the savings book.
  ASSERT_EQ(command("addInternalTransfer", Json(JsonObject{{"accountId", Json(courant)},
                                                           {"destinationAccountId", Json(livret)},
                                                           {"date", Json(today)},
                                                           {"label", Json("Épargne")},
                                                           {"amount", Json(10000)}}))
                .status,
            200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "860,00\u00A0€");

  // Only the id and the amount are sent. The operation stays a past expense, so the figure drops
  // by the difference, 50 − 40 = 10 €.
  ASSERT_EQ(
      command("upsertOperation", Json(JsonObject{{"id", Json(yesterday)}, {"amount", Json(5000)}}))
          .status,
      200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "850,00\u00A0€");
  ASSERT_EQ(command("deleteOperations", Json(JsonObject{{"ids", Json(JsonArray{Json(yesterday)})}}))
                .status,
            200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "900,00\u00A0€");
  // Zero is a valid opening balance, though it is refused as an operation's amount. What remains
  // is the transfer: 900 − 1000 = −100 €.
  ASSERT_EQ(
      command("setInitialBalance", Json(JsonObject{{"id", Json(courant)}, {"amount", Json(0)}}))
          .status,
      200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "−100,00\u00A0€");

  ASSERT_EQ(command("deleteAccount", Json(JsonObject{{"id", Json(courant)}})).status, 200);
  const Json after = view("accounts");
  // With the checking account gone, the first card is the savings book's.
  EXPECT_EQ(after.find("sections")->asArray().size(), 1u);
  // The other side of the transfer stays with the savings book.
  EXPECT_EQ(firstCard(after).find("figure")->find("text")->asString(), "100,00\u00A0€");
}

// Covers requests with wrong types, unknown ids or impossible choices. They answer 400 with the
// code bad-request, apart from the form errors that a user can correct.
TEST_F(AccountRoutesTest, MalformedArgumentsAreRefusedAndChangeNothing) {
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}});
  // A real credit account, so that its id is known to the document: the operation and the transfer
  // aimed at it below are refused for the kind of account, not for a missing one.
  const std::string loan = addAccount({{"name", Json("Prêt")},
                                       {"bankId", Json("lcl")},
                                       {"accountType", Json("credit")},
                                       {"credit", Json(JsonObject{{"amount", Json("1000")},
                                                                  {"annualRate", Json("2")},
                                                                  {"installments", Json("12")},
                                                                  {"startDate", Json("2024-01-31")},
                                                                  {"insurance", Json("0")}})}});
  const std::uint64_t before = revision();
  // A complete operation to start from; each variant below replaces one member, which is then the
  // one to blame.
  const JsonObject valid{{"accountId", Json(courant)},
                         {"date", Json("2026-01-02")},
                         {"label", Json("X")},
                         {"type", Json("expense")},
                         {"amount", Json(100)}};
  // Works on a fresh copy of the valid body at each call, so replacements don't pile up from one
  // request to the next.
  const auto changed = [&](std::string_view name, Json value) {
    return Json(valid).with(name, std::move(value));
  };
  // The commands run while the array is built, in list order, and the revision is compared after
  // all of them. "amount" takes whole cents as a JSON number, so 12.5, 0 and the text "100" are
  // refused. In credit terms it is the reverse: the amount is typed text, and the number 1000 is
  // refused where "1000" was accepted above. A bankId of one space is a bad request, while "" is
  // the form error bankRequired in the first test.
  const Answer answers[] = {
      command("addOperation", changed("amount", Json(12.5))),
      // At most 2^53 - 1 cents; 2^53 + 1 reads as 2^53 and is refused with it.
      command("addOperation", changed("amount", Json(9007199254740992.0))),
      command("addOperation", changed("amount", parseJson("9007199254740993"))),
      command("addOperation", changed("amount", parseJson("-9007199254740993"))),
      // Operations moved to no account would vanish from every screen.
      command("moveOperations", Json(JsonObject{{"ids", Json(JsonArray{Json("x")})},
                                                {"targetAccountId", Json("nope")}})),
      command("addOperation", changed("amount", Json(0))),
      command("addOperation", changed("amount", Json("100"))),
      command("addOperation", changed("date", Json(3))),
      command("addOperation", changed("type", Json("transfer"))),
      command("addOperation", changed("accountId", Json(loan))),
      command("addOperation", changed("accountId", Json("nope"))),
      command("deleteOperations", Json(JsonObject{{"ids", Json("x")}})),
      command("upsertOperation", Json(JsonObject{{"id", Json("nope")}, {"label", Json("Y")}})),
      command("addInternalTransfer", Json(JsonObject{{"accountId", Json(courant)},
                                                     {"destinationAccountId", Json(loan)},
                                                     {"date", Json("2026-01-02")},
                                                     {"amount", Json(100)}})),
      command("saveAccount", Json(JsonObject{{"name", Json(3)}})),
      command("saveAccount", Json(JsonObject{{"name", Json("Prêt")},
                                             {"bankId", Json("lcl")},
                                             {"accountType", Json("credit")},
                                             {"credit", Json("1000")}})),
      command("saveAccount",
              Json(JsonObject{{"name", Json("Prêt")},
                              {"bankId", Json("lcl")},
                              {"accountType", Json("credit")},
                              {"credit", Json(JsonObject{{"amount", Json(1000)}})}})),
      // What the dialog's selectors never offer.
      command("saveAccount", Json(JsonObject{{"name", Json("X")}, {"bankId", Json(" ")}})),
      command("saveAccount",
              Json(JsonObject{{"name", Json("X")}, {"bankId", Json("BANQUE-QUI-NEXISTE-PAS")}})),
      command("saveAccount",
              Json(JsonObject{
                  {"name", Json("X")}, {"bankId", Json("lcl")}, {"accountType", Json("NaN")}})),
  };
  for (const Answer& answer : answers) {
    EXPECT_EQ(answer.status, 400) << writeJson(answer.body);
    EXPECT_EQ(answer.body.find("code")->asString(), "bad-request");
  }
  EXPECT_EQ(revision(), before);
}

// A text longer than any form field takes is refused as a form is, in French,
// before it reaches the document; at the bound it is taken.
TEST_F(AccountRoutesTest, OversizedTextsAndUnknownChoicesAreRefused) {
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}});
  const std::uint64_t before = revision();
  // 1 001 characters of two bytes each: counted as characters, not bytes.
  std::string tooLong;
  for (int i = 0; i < 1001; ++i) tooLong += "é";
  // The bound holds for an operation's label, an account's name and also categoryId, which is an
  // identifier and not a typed text.
  const Answer answers[] = {
      command("addOperation", Json(JsonObject{{"accountId", Json(courant)},
                                              {"date", Json("2026-01-02")},
                                              {"label", Json(tooLong)},
                                              {"amount", Json(100)}})),
      command("saveAccount", Json(JsonObject{{"name", Json(tooLong)}, {"bankId", Json("lcl")}})),
      command("addOperation", Json(JsonObject{{"accountId", Json(courant)},
                                              {"date", Json("2026-01-02")},
                                              {"label", Json("x")},
                                              {"categoryId", Json(tooLong)},
                                              {"amount", Json(100)}})),
  };
  for (const Answer& answer : answers) {
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body.find("code")->asString(), "textTooLong");
    EXPECT_EQ(answer.body.find("error")->asString(),
              "Ce texte est trop long\u00a0: 1\u00a0000 caractères au plus.");
  }
  EXPECT_EQ(revision(), before);
  // Removes the two UTF-8 bytes of the last "é", which leaves exactly 1 000 characters in 2 000
  // bytes. Cutting one byte would leave a broken character.
  tooLong.resize(tooLong.size() - 2);
  // The first request again with a label one character shorter: its acceptance shows that the
  // length alone was refused.
  EXPECT_TRUE(command("addOperation", Json(JsonObject{{"accountId", Json(courant)},
                                                      {"date", Json("2026-01-02")},
                                                      {"label", Json(tooLong)},
                                                      {"amount", Json(100)}}))
                  .body.find("ok")
                  ->asBool());
}

// Dates come as the date fields show them, read as a French user means them;
// a text that is no date is refused as a form refuses it, and nothing changes.
TEST_F(AccountRoutesTest, TypedDatesAreReadByTheHost) {
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}});
  const auto add = [&](std::string_view date) {
    return command("addOperation", Json(JsonObject{{"accountId", Json(courant)},
                                                   {"date", Json(date)},
                                                   {"label", Json("Courses")},
                                                   {"amount", Json(700)}}));
  };
  // The day comes first, so "12/29/2026" would need a month 29 and is refused. "2026-02-30" has
  // the right shape but no such day exists. The separators may be slashes, spaces or absent, and
  // the order year-month-day is read too.
  const struct {
    std::string_view typed;
    std::string_view stored;  // "" when refused
  } cases[] = {
      {"29/12/2026", "2026-12-29"},
      {"29122026", "2026-12-29"},
      {"29 12 2026", "2026-12-29"},
      {"2026-12-29", "2026-12-29"},
      {"12/29/2026", ""},
      {"2026-02-30", ""},
      {"", ""},
  };
  for (const auto& each : cases) {
    // Read again for each case, because an accepted date adds an operation and so changes the
    // revision.
    const std::uint64_t before = revision();
    const Answer answer = add(each.typed);
    EXPECT_EQ(answer.status, 200) << each.typed;
    if (each.stored.empty()) {
      EXPECT_FALSE(answer.body.find("ok")->asBool()) << each.typed;
      EXPECT_EQ(answer.body.find("code")->asString(), "invalidDate") << each.typed;
      EXPECT_EQ(answer.body.find("error")->asString(), "La date n’est pas valide.") << each.typed;
      EXPECT_EQ(revision(), before) << each.typed;
      continue;
    }
    ASSERT_TRUE(answer.body.find("ok")->asBool()) << writeJson(answer.body);
    const std::string id(answer.body.find("id")->asString());
    // The stored date has the form YYYY-MM-DD however it was typed. Accepted cases add operations
    // with the same label and amount, so the id from the answer tells them apart.
    for (const auto& operation : storage->appStore().data()->operations) {
      if (operation->id == id) {
        EXPECT_EQ(operation->date, each.stored) << each.typed;
      }
    }
  }
}

// The texts typed in amount fields are read by the host: a new operation or
// transfer whose text is not an amount above 0 is refused as the form refuses
// it, and an inline edit drops that text while the other members apply.
TEST_F(AccountRoutesTest, TypedAmountsAreReadByTheHost) {
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}});
  const std::string livret = addAccount({{"name", Json("Livret")},
                                         {"bankId", Json("lcl")},
                                         {"accountType", Json("savings")},
                                         {"initialBalance", Json("0")}});
  // The target of the inline edits below. Its 700 cents are the amount each turn of the loop
  // starts from.
  const Answer first = command("addOperation", Json(JsonObject{{"accountId", Json(courant)},
                                                               {"date", Json("2026-01-02")},
                                                               {"label", Json("Courses")},
                                                               {"amount", Json(700)}}));
  ASSERT_TRUE(first.body.find("ok")->asBool()) << writeJson(first.body);
  const std::string edited(first.body.find("id")->asString());
  struct Stored {
    Cents amount = Cents{0};
    std::string label;
  };
  // Copies the two values out, so that the result doesn't depend on the snapshot, which the local
  // shared_ptr keeps alive during the search. An unknown id throws, so it can't pass for an
  // operation of 0 cents.
  const auto stored = [&](std::string_view id) {
    const std::shared_ptr<const AppData> document = storage->appStore().data();
    for (const auto& operation : document->operations) {
      if (operation->id == id) return Stored{operation->amount, std::string(operation->label)};
    }
    throw std::runtime_error("no operation " + std::string(id));
  };
  const auto operationCount = [&] { return storage->appStore().data()->operations.size(); };
  // Escapes each byte, even a plain letter, so that commas, no-break spaces and euro signs reach
  // the query intact: "," becomes %2C and "€" becomes %E2%82%AC. The unsigned char matters: where
  // char is signed, a byte above 127 would give a negative index into kHex.
  const auto encoded = [](std::string_view text) {
    std::string query;
    for (const unsigned char c : text) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      query += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    return query;
  };

  struct Case {
    std::string_view text;
    std::optional<Cents> cents;  // as amountValue reads the text
  };
  const Case cases[] = {
      {"12,50", Cents{1250}},
      {"0", Cents{0}},
      {"-3", Cents{-300}},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"1\u00A0234,5\u00A0€", Cents{123450}},
      // Beyond 2^53 - 1 cents the stored numbers would not hold the amount.
      {"90071992547409,91", Cents{9007199254740991}},
      {"90071992547409,92", std::nullopt},
  };
  // Follows the number of operations expected. Three of the eight texts are accepted and each adds
  // 3, so it grows by 9 over the loop.
  std::size_t count = operationCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Json value = *view("amountValue?text=" + encoded(c.text)).find("cents");
    // A text that can't be read gives a "cents" member that is null, not a missing one.
    EXPECT_EQ(value, c.cents ? Json(*c.cents) : Json());
    // Being readable is not enough for a new operation: "0" and "-3" have a value in cents and are
    // still refused.
    const bool accepted = c.cents && *c.cents > Cents{0};

    const std::uint64_t before = revision();
    // The text goes in "amountText", which the host parses; "amount" is for cents already
    // computed.
    const Answer added = command("addOperation", Json(JsonObject{{"accountId", Json(courant)},
                                                                 {"date", Json("2026-01-03")},
                                                                 {"label", Json("Typed")},
                                                                 {"amountText", Json(c.text)}}));
    const Answer transfer =
        command("addInternalTransfer", Json(JsonObject{{"accountId", Json(courant)},
                                                       {"destinationAccountId", Json(livret)},
                                                       {"date", Json("2026-01-03")},
                                                       {"label", Json("Épargne")},
                                                       {"amountText", Json(c.text)}}));
    for (const Answer& answer : {added, transfer}) {
      EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
      EXPECT_EQ(answer.body.find("ok")->asBool(), accepted) << writeJson(answer.body);
      if (!accepted) {
        EXPECT_EQ(answer.body.find("code")->asString(), "invalidAmount");
        EXPECT_EQ(answer.body.find("error")->asString(), "Le montant n’est pas valide.");
      }
    }
    if (accepted) {
      EXPECT_EQ(stored(added.body.find("id")->asString()).amount, *c.cents);
      count += 3;  // the operation and the transfer's two sides
    } else {
      EXPECT_EQ(revision(), before);
    }
    EXPECT_EQ(operationCount(), count);

    // Alone, a dropped text changes nothing; beside another member, that one applies.
    const Answer alone = command(
        "upsertOperation", Json(JsonObject{{"id", Json(edited)}, {"amountText", Json(c.text)}}));
    EXPECT_EQ(alone.status, 200);
    // The answer has a "changed" member just when the edit left the document as it was. An
    // accepted text differs from the current 700 cents, so it is a real change.
    EXPECT_EQ(alone.body.find("changed") != nullptr, !accepted) << writeJson(alone.body);
    if (!accepted) {
      // The revision read before the two refused commands still serves here, as neither of them
      // moved it.
      EXPECT_EQ(revision(), before);
    }
    // Includes the case's text so that the label differs from the previous turn's and the edit has
    // something to apply.
    const std::string label = "Courses " + std::string(c.text);
    const Answer beside = command(
        "upsertOperation",
        Json(JsonObject{{"id", Json(edited)}, {"label", Json(label)}, {"amountText", Json("x")}}));
    EXPECT_EQ(beside.status, 200);
    EXPECT_EQ(stored(edited).label, label);
    // The "x" sent with the label is dropped, so the amount is what the edit before left: 1250
    // after "12,50", but still 700 after "abc" or "-3".
    EXPECT_EQ(stored(edited).amount, accepted ? *c.cents : Cents{700});
    // Puts back the 700 cents that the next turn's checks count on.
    command("upsertOperation", Json(JsonObject{{"id", Json(edited)}, {"amount", Json(700)}}));
  }
}

// The opening balance set from typed text changes only for an amount that
// differs from the current one, so that the page has nothing to compare.
TEST_F(AccountRoutesTest, TypedOpeningBalanceChangesOnlyToAnotherAmount) {
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("12,5")}});
  struct Case {
    Json body;
    bool changes;
  };
  // The rows run in order on one account that opens at 1250 cents. "12.50 €" and 1250 are that
  // same amount, and "abc" is dropped, so the first three leave it alone; "-0,01" then sets it to
  // -1 cent. An unknown id is not an error here: the answer is ok and nothing changes, whereas
  // saveAccount answers 400.
  const Case cases[] = {
      {Json(JsonObject{{"id", Json(courant)}, {"text", Json("12.50 €")}}), false},
      {Json(JsonObject{{"id", Json(courant)}, {"amount", Json(1250)}}), false},
      {Json(JsonObject{{"id", Json(courant)}, {"text", Json("abc")}}), false},
      {Json(JsonObject{{"id", Json(courant)}, {"text", Json("-0,01")}}), true},
      {Json(JsonObject{{"id", Json("nope")}, {"text", Json("3")}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(writeJson(c.body));
    const std::uint64_t before = revision();
    const Answer answer = command("setInitialBalance", c.body);
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.find("ok")->asBool());
    // As with upsertOperation, a "changed" member in the answer means that nothing changed; a real
    // change leaves it out.
    EXPECT_EQ(answer.body.find("changed") == nullptr, c.changes) << writeJson(answer.body);
    EXPECT_EQ(revision() != before, c.changes);
  }
  // Still the -1 cent of the fourth row: the "3" sent for an unknown id touched no account.
  EXPECT_EQ(storage->appStore().data()->accounts.at(0)->initialBalance, Cents{-1});
}

// The view rewrites a text that reads as an amount and gives null otherwise, which tells the page
// to leave the field alone. "1234,5" gains a no-break space and a second decimal, the dot of
// "-0.05" becomes a comma, and "12,345" has one decimal too many.
TEST_F(AccountRoutesTest, AmountFieldsAreRewrittenWhenTheyParse) {
  EXPECT_EQ(*view("formatAmountField?text=1234%2C5").find("text"), Json("1\u00A0234,50"));
  EXPECT_EQ(*view("formatAmountField?text=-0.05").find("text"), Json("-0,05"));
  EXPECT_TRUE(view("formatAmountField?text=12%2C345").find("text")->isNull());
}

}  // namespace
}  // namespace calepa
