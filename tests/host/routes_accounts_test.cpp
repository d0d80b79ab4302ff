#include "host/routes_accounts.h"

#include <gtest/gtest.h>

#include <string>

#include "core/clock.h"
#include "core/dates.h"
#include "features/document/document.h"
#include "route_test_support.h"

namespace calepa {
namespace {

// The host's route table in desktop mode over a real store in a fresh folder.
class AccountRoutesTest : public testing::RouteTest {
 protected:
  std::string addAccount(JsonObject fields) {
    Answer answer = command("saveAccount", Json(std::move(fields)));
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.body.find("ok")->asBool()) << writeJson(answer.body);
    return answer.body.find("id")->asString();
  }

  const Json& firstCard(const Json& accounts) {
    return accounts.find("sections")->asArray().at(0).find("cards")->asArray().at(0);
  }
};

TEST_F(AccountRoutesTest, SaveAccountChecksTheFormThenAddsAndEdits) {
  struct Case {
    JsonObject fields;
    std::string_view code;
    std::string_view error;
  };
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
  };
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

  const std::string id = addAccount({{"name", Json(" Courant ")},
                                     {"bankId", Json("lcl")},
                                     {"accountType", Json("checking")},
                                     {"iban", Json("fr76 3000 6000 0112 3456")},
                                     {"initialBalance", Json("-150,5")}});
  const Json card = firstCard(view("accounts"));
  EXPECT_EQ(card.find("name")->asString(), "Courant");
  EXPECT_EQ(*card.find("numbers"), Json(JsonArray{Json("n° •••• 3456")}));
  EXPECT_EQ(card.find("figure")->find("text")->asString(), "−150,50\u00A0€");

  const Json dialog = view("accountDialog?id=" + id);
  EXPECT_EQ(dialog.find("mode")->asString(), "edit");
  EXPECT_EQ(dialog.find("values")->find("iban")->asString(), "FR763000600001123456");
  EXPECT_EQ(dialog.find("values")->find("initialBalance")->asString(), "-150,50");

  // To a savings book the IBAN stays; to a credit account it goes, with the balance.
  addAccount({{"id", Json(id)},
              {"name", Json("Livret")},
              {"bankId", Json("lcl")},
              {"accountType", Json("savings")},
              {"initialBalance", Json("10")}});
  EXPECT_EQ(*firstCard(view("accounts")).find("numbers"), Json(JsonArray{Json("n° •••• 3456")}));
  addAccount({{"id", Json(id)},
              {"name", Json("Prêt")},
              {"bankId", Json("lcl")},
              {"accountType", Json("credit")},
              {"initialBalance", Json("10")}});
  const Json loan = firstCard(view("accounts"));
  EXPECT_EQ(*loan.find("numbers"), Json(JsonArray{}));
  EXPECT_EQ(loan.find("figure")->find("text")->asString(), "0,00\u00A0€");
  EXPECT_EQ(storage->appStore().data()->accounts.size(), 1u);

  // Editing an account that is gone changes nothing.
  const std::uint64_t edited = revision();
  const Answer gone = command("saveAccount", Json(JsonObject{{"id", Json("nope")},
                                                             {"name", Json("X")},
                                                             {"bankId", Json("lcl")},
                                                             {"initialBalance", Json("0")}}));
  EXPECT_EQ(gone.status, 400);
  EXPECT_EQ(revision(), edited);
  EXPECT_EQ(send("GET", "/api/views/accountDialog?id=nope").status, 400);
}

TEST_F(AccountRoutesTest, OperationsMoveTheFiguresOfTheCards) {
  const std::string today = todayDate(clock);
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("1000")}});
  const std::string livret = addAccount({{"name", Json("Livret")},
                                         {"bankId", Json("lcl")},
                                         {"accountType", Json("savings")},
                                         {"initialBalance", Json("0")}});
  const auto add = [&](JsonObject body) {
    const Answer answer = command("addOperation", Json(std::move(body)));
    EXPECT_EQ(answer.status, 200) << writeJson(answer.body);
    return answer.body.find("id") ? answer.body.find("id")->asString() : std::string();
  };
  const std::string yesterday = add({{"accountId", Json(courant)},
                                     {"date", Json(addMonthsToDate(today, -1))},
                                     {"label", Json("Courses")},
                                     {"type", Json("expense")},
                                     {"amount", Json(4000)}});
  add({{"accountId", Json(courant)},
       {"date", Json(addMonthsToDate(today, 1))},
       {"label", Json("Salaire")},
       {"type", Json("income")},
       {"amount", Json(150000)}});
  Json card = firstCard(view("accounts"));
  EXPECT_EQ(card.find("figure")->find("text")->asString(), "960,00\u00A0€");
  EXPECT_EQ(card.find("upcoming")->find("text")->asString(), "+1\u00A0500,00\u00A0€");
  EXPECT_EQ(view("accounts?q=salaire").find("sections")->asArray().size(), 1u);

  ASSERT_EQ(command("addInternalTransfer", Json(JsonObject{{"accountId", Json(courant)},
                                                           {"destinationAccountId", Json(livret)},
                                                           {"date", Json(today)},
                                                           {"label", Json("Épargne")},
                                                           {"amount", Json(10000)}}))
                .status,
            200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "860,00\u00A0€");

  ASSERT_EQ(
      command("upsertOperation", Json(JsonObject{{"id", Json(yesterday)}, {"amount", Json(5000)}}))
          .status,
      200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "850,00\u00A0€");
  ASSERT_EQ(command("deleteOperations", Json(JsonObject{{"ids", Json(JsonArray{Json(yesterday)})}}))
                .status,
            200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "900,00\u00A0€");
  ASSERT_EQ(
      command("setInitialBalance", Json(JsonObject{{"id", Json(courant)}, {"amount", Json(0)}}))
          .status,
      200);
  EXPECT_EQ(firstCard(view("accounts")).find("figure")->find("text")->asString(), "−100,00\u00A0€");

  ASSERT_EQ(command("deleteAccount", Json(JsonObject{{"id", Json(courant)}})).status, 200);
  const Json after = view("accounts");
  EXPECT_EQ(after.find("sections")->asArray().size(), 1u);
  // The other side of the transfer stays with the savings book.
  EXPECT_EQ(firstCard(after).find("figure")->find("text")->asString(), "100,00\u00A0€");
}

TEST_F(AccountRoutesTest, MalformedArgumentsAreRefusedAndChangeNothing) {
  const std::string courant = addAccount(
      {{"name", Json("Courant")}, {"bankId", Json("lcl")}, {"initialBalance", Json("0")}});
  const std::string loan = addAccount(
      {{"name", Json("Prêt")}, {"bankId", Json("lcl")}, {"accountType", Json("credit")}});
  const std::uint64_t before = revision();
  const JsonObject valid{{"accountId", Json(courant)},
                         {"date", Json("2026-01-02")},
                         {"label", Json("X")},
                         {"type", Json("expense")},
                         {"amount", Json(100)}};
  const auto changed = [&](std::string_view name, Json value) {
    return Json(valid).with(name, std::move(value));
  };
  const Answer answers[] = {
      command("addOperation", changed("amount", Json(12.5))),
      command("addOperation", changed("amount", Json(0))),
      command("addOperation", changed("amount", Json("100"))),
      command("addOperation", changed("date", Json("2026-02-30"))),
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
  };
  for (const Answer& answer : answers) {
    EXPECT_EQ(answer.status, 400) << writeJson(answer.body);
    EXPECT_EQ(answer.body.find("code")->asString(), "bad-request");
  }
  EXPECT_EQ(revision(), before);
}

TEST_F(AccountRoutesTest, AmountFieldsAreRewrittenWhenTheyParse) {
  EXPECT_EQ(*view("formatAmountField?text=1234%2C5").find("text"), Json("1\u00A0234,50"));
  EXPECT_EQ(*view("formatAmountField?text=-0.05").find("text"), Json("-0,05"));
  EXPECT_TRUE(view("formatAmountField?text=12%2C345").find("text")->isNull());
}

}  // namespace
}  // namespace calepa
