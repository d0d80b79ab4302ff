// Golden files of the document commands (tests/golden/commands/): for each
// case, the request the page sends (the command's name and body), decoded by
// its descriptor and applied to the golden fixture document on 15 March 2026,
// and what came of it: the answer the page receives (without the revision)
// and the difference between the document before and after, record by record.
//
// With CALEPA_UPDATE_GOLDEN=1 in the environment the files are written
// instead (scripts/update-golden); review their diff before committing it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include "core/ids.h"
#include "core/json.h"
#include "core/texts.h"
#include "features/commands/command.h"
#include "features/document/document.h"

namespace calepa {
namespace {

namespace fs = std::filesystem;

// The golden directory is a sibling of the test data directory; it holds both the fixture and the
// expected answers.
const fs::path kGolden = fs::path(CALEPA_TEST_DATA) / ".." / "golden";
// The fixed clock, given both to the parsing of the fixture and to the commands, so that the
// results do not depend on the day the test runs. The month given to the decoder in goldenText is
// written out separately and has to stay in step with it.
constexpr std::string_view kNow = "2026-03-15T12:00:00.000Z";

// The golden file's name (commands/<name>.json), the command the page sends
// and its body.
struct GoldenCommand {
  // Has to be unique: two cases with the same name would share one file, and the second would
  // overwrite the first when the files are updated.
  std::string_view name;
  // Also the key by which answerOf finds the descriptor, so it has to be spelled as the descriptor
  // spells it.
  std::string_view command;
  // JSON text, except that an empty body asks goldenText to build the overlong one itself.
  std::string_view body;
};

// Each case is applied to the same fixture, not to the result of the case before it, so their
// order does not matter: acc-livret is deleted by one case and still receives the transfer of a
// later one. A new entry needs its golden file written before the test can pass.
constexpr GoldenCommand kGoldenCommands[] = {
    // accounts
    {"saveAccount-add", "saveAccount",
     R"({"name": " Compte joint ", "bankId": "lcl", "accountType": "checking", "initialBalance": "150,00"})"},
    {"saveAccount-edit", "saveAccount",
     R"({"id": "acc-livret", "name": "Livret A Anne", "bankId": "lcl", "accountType": "savings", "initialBalance": "0"})"},
    {"saveAccount-no-name", "saveAccount", R"({"name": "", "bankId": "lcl"})"},
    {"saveAccount-unknown-bank", "saveAccount", R"({"name": "Joint", "bankId": "inconnue"})"},
    {"saveAccount-unknown-type", "saveAccount", R"({"name": "Joint", "accountType": "cash"})"},
    {"deleteAccount", "deleteAccount", R"({"id": "acc-livret"})"},
    {"deleteAccount-no-id", "deleteAccount", R"({"id": ""})"},
    {"setInitialBalance-typed", "setInitialBalance", R"({"id": "acc-courant", "text": "1 250,5"})"},
    {"setInitialBalance-not-an-amount", "setInitialBalance",
     R"({"id": "acc-courant", "text": "beaucoup"})"},
    // operations
    {"addOperation", "addOperation",
     R"({"accountId": "acc-courant", "date": "20/03/2026", "label": "Boulangerie", "categoryId": "hyper-supermarches", "type": "expense", "amountText": "12,50"})"},
    {"addOperation-invalid-date", "addOperation",
     R"({"accountId": "acc-courant", "date": "32/13/2026", "label": "X", "amount": 100})"},
    {"addOperation-invalid-amount", "addOperation",
     R"({"accountId": "acc-courant", "date": "2026-03-20", "label": "X", "amountText": "-3"})"},
    {"addOperation-credit-account", "addOperation",
     R"({"accountId": "acc-pret", "date": "2026-03-20", "label": "X", "amount": 100})"},
    {"addOperation-wrong-type", "addOperation",
     R"({"accountId": "acc-courant", "date": "2026-03-20", "label": 12, "amount": 100})"},
    {"upsertOperation", "upsertOperation",
     R"({"id": "op-03", "label": "Carrefour City", "checked": true})"},
    {"upsertOperation-nothing-left", "upsertOperation", R"({"id": "op-03", "amountText": "abc"})"},
    {"deleteOperations", "deleteOperations", R"({"ids": ["op-04"]})"},
    {"pointOperations", "pointOperations", R"({"ids": ["op-09", "op-10"]})"},
    {"moveOperations-unknown-account", "moveOperations",
     R"({"ids": ["op-04"], "targetAccountId": "inconnu"})"},
    {"addInternalTransfer", "addInternalTransfer",
     R"({"accountId": "acc-courant", "destinationAccountId": "acc-livret", "date": "2026-03-16", "label": "Épargne", "amount": 5000})"},
    // the month plan
    {"createRecurringOperation", "createRecurringOperation",
     R"({"accountId": "acc-courant", "label": "Assurance", "type": "expense", "categoryId": "", "destinationAccountId": "", "day": "5", "amount": "30"})"},
    {"createRecurringOperation-bad-day", "createRecurringOperation",
     R"({"accountId": "acc-courant", "label": "Assurance", "day": "32", "amount": "30"})"},
    {"upsertRecurringOperation", "upsertRecurringOperation",
     R"({"id": "rec-loyer", "label": "Loyer", "type": "expense", "categoryId": "logement-loyers", "day": "3", "amount": "820"})"},
    {"setRecurringOperationActive", "setRecurringOperationActive",
     R"({"id": "rec-salaire", "active": false})"},
    {"setRecurringOperationActive-no-flag", "setRecurringOperationActive",
     R"({"id": "rec-salaire"})"},
    {"deleteRecurringOperation", "deleteRecurringOperation", R"({"id": "rec-epargne"})"},
    {"saveBudget-edit", "saveBudget",
     R"({"id": "bud-courses", "categoryId": "hyper-supermarches", "amount": "450"})"},
    {"saveBudget-duplicate", "saveBudget",
     R"({"accountId": "acc-courant", "categoryId": "hyper-supermarches", "amount": "50"})"},
    {"setBudgetActive", "setBudgetActive", R"({"id": "bud-courses", "active": false})"},
    {"deleteBudget", "deleteBudget", R"({"id": "bud-courses"})"},
    {"addPlanToMonth", "addPlanToMonth", R"({"accountId": "acc-courant", "month": "2026-04"})"},
    {"addPlanToMonth-bad-month", "addPlanToMonth",
     R"({"accountId": "acc-courant", "month": "avril"})"},
    // categories
    {"newCategory", "newCategory", R"({"name": "Boulangerie", "headerId": "alimentation"})"},
    {"newCategory-no-name", "newCategory", R"({"name": "  ", "headerId": "alimentation"})"},
    {"upsertCategory-unknown", "upsertCategory",
     R"({"id": "inconnue", "name": "X", "headerId": "alimentation"})"},
    {"setCategoryActive", "setCategoryActive", R"({"id": "logement-loyers", "active": false})"},
    {"deleteCategory", "deleteCategory", R"({"id": "hyper-supermarches"})"},
    // savings ceilings
    {"setCeiling", "setCeiling", R"({"product": "compteSurLivret", "text": "10 000"})"},
    {"setCeiling-unknown-product", "setCeiling", R"({"product": "coffre", "text": "1"})"},
    // the household situation
    {"saveIncome-add", "saveIncome",
     R"({"label": "Prime", "amount": "1 200", "months": "1", "role": "other"})"},
    {"saveIncome-no-label", "saveIncome", R"({"label": "", "amount": "10", "months": "12"})"},
    {"deleteIncome", "deleteIncome", R"({"id": "inc-loyer"})"},
    {"saveExpense-details", "saveExpense",
     R"({"id": "exp-maison", "label": "Charges maison", "months": "12", "inDebtRatio": true, "details": [{"label": "Eau", "amount": "40"}, {"label": "Électricité", "amount": "95"}]})"},
    {"deleteExpense", "deleteExpense", R"({"id": "exp-maison"})"},
    {"setAccountWealth", "setAccountWealth",
     R"({"accountId": "acc-livret", "wealthClass": "cash", "holder": "Anne"})"},
    {"setAccountWealth-credit", "setAccountWealth",
     R"({"accountId": "acc-pret", "wealthClass": "cash", "holder": ""})"},
    {"saveProperty-add", "saveProperty",
     R"({"name": "Studio", "estimate": "95 000", "holder": "Anne", "rentLineId": "inc-loyer"})"},
    {"deleteProperty", "deleteProperty", R"({"id": "prop-maison"})"},
    // every command: a text longer than any field takes
    {"text-too-long", "saveIncome", ""},
};

// Binary here and in the writing of the files, so that no line end is converted and the text
// compares byte for byte. An unreadable file gives an empty string, which is why the test checks
// that a golden file exists before reading it.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the exact value "1" turns updating on; "true", "0" or an empty value leaves the test
// comparing. The null check comes first because a string_view cannot be built from a null pointer.
bool updating() {
  const char* update = std::getenv("CALEPA_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

// Shared by the refusals of the decoder, those of the command and the overlong text, so that all
// three have the same shape. The text is translated here, so rewording it in the catalogue changes
// the golden files too.
Json failureAnswer(std::string_view code, std::string_view key) {
  return Json(JsonObject{{"ok", Json(false)}, {"code", Json(code)}, {"error", translate(key)}});
}

// The answer as the host gives it, without the revision.
Json answerOf(const CommandOutcome& outcome, std::string_view name) {
  // The two failures return at once and the two successes go on to the answer built below. Without
  // a default, a compiler that warns about unhandled enumerators can point here when a kind is
  // added.
  switch (outcome.kind) {
    case CommandOutcome::Kind::Refused:
      return failureAnswer(outcome.code, outcome.textKey);
    case CommandOutcome::Kind::Invalid:
      // The same shape as the one goldenText gives a BadArgument, so the golden file does not tell
      // whether the decoder or the command found the body invalid.
      return Json(JsonObject{{"status", Json(400)}, {"error", Json(outcome.message)}});
    case CommandOutcome::Kind::Unchanged:
    case CommandOutcome::Kind::Changed:
      break;
  }
  JsonObject answer{{"ok", Json(true)}};
  // A success says either "changed": false or, at the end, its "history" label, never both.
  if (!outcome.changed()) answer.emplace_back("changed", Json(false));
  // The descriptor decides what a success carries besides "ok". Plain stands when no descriptor
  // has the name. The loop needs no break, as the contract test holds names to be unique.
  CommandAnswer kind = CommandAnswer::Plain;
  for (const CommandFacts& facts : commandFacts()) {
    if (facts.name == name) kind = facts.answer;
  }
  // An empty id is left out of the answer altogether, unlike the warning below, which is written
  // as null when there is none.
  if (kind == CommandAnswer::WithId && !outcome.recordId.empty()) {
    answer.emplace_back("id", Json(outcome.recordId));
  }
  if (kind == CommandAnswer::WithWarning) {
    answer.emplace_back("warning", outcome.warning ? Json(*outcome.warning) : Json());
  }
  if (outcome.changed()) answer.emplace_back("history", Json(outcome.label));
  return Json(std::move(answer));
}

// Gives the first record with this id, or null when there is none; entries that are not objects or
// have no id are passed over. The pointer leads into the given array, so it is good only as long
// as that array lives unchanged.
const Json* recordWithId(const JsonArray& records, const Json& id) {
  for (const Json& record : records) {
    if (record.isObject() && record.find("id") != nullptr && *record.find("id") == id) {
      return &record;
    }
  }
  return nullptr;
}

// A list of records by id: those added (whole), removed (their ids) and
// changed (the members that differ, before and after).
Json listDifference(const JsonArray& before, const JsonArray& after) {
  // Added and changed records keep the order of the list after, removed ones that of the list
  // before. Since records are paired by id and not by position, a list that was only reordered
  // gives an empty object.
  JsonArray added;
  JsonArray removed;
  JsonObject changed;
  for (const Json& record : after) {
    // A record without an id cannot be paired with an old one, so it is listed whole under
    // "added".
    const Json* id = record.isObject() ? record.find("id") : nullptr;
    const Json* old = id ? recordWithId(before, *id) : nullptr;
    if (old == nullptr) {
      added.push_back(record);
      continue;
    }
    if (*old == record) continue;
    JsonObject members;
    // Two passes are needed: this one finds the members that are new or differ, the next one those
    // that only the old record had. For example {"id": "a", "n": 1, "k": 2} becoming {"id": "a",
    // "n": 3} gives n with before 1 and after 3, then k with before 2 and after null.
    for (const auto& [member, value] : record.asObject()) {
      const Json* was = old->find(member.view());
      if (was == nullptr || *was != value) {
        members.emplace_back(member,
                             Json(JsonObject{{"before", was ? *was : Json()}, {"after", value}}));
      }
    }
    for (const auto& [member, value] : old->asObject()) {
      if (record.find(member.view()) == nullptr) {
        members.emplace_back(member, Json(JsonObject{{"before", value}, {"after", Json()}}));
      }
    }
    // id cannot be null here: old was found through it, and records without one have already gone
    // to "added". Its value has to be a string, since it becomes a member name.
    changed.emplace_back(id->asString(), Json(std::move(members)));
  }
  for (const Json& record : before) {
    const Json* id = record.isObject() ? record.find("id") : nullptr;
    if (id != nullptr && recordWithId(after, *id) == nullptr) removed.push_back(*id);
  }
  JsonObject difference;
  // Empty sections are left out, so a golden file shows only what happened to the list.
  if (!added.empty()) difference.emplace_back("added", Json(std::move(added)));
  if (!removed.empty()) difference.emplace_back("removed", Json(std::move(removed)));
  if (!changed.empty()) difference.emplace_back("changed", Json(std::move(changed)));
  return Json(std::move(difference));
}

Json documentDifference(const Json& before, const Json& after) {
  JsonObject difference;
  for (const auto& [member, value] : after.asObject()) {
    const Json* was = before.find(member.view());
    if (was != nullptr && *was == value) continue;
    // Only a member that is a list on both sides is compared record by record. A new member, or
    // one of another type, is written whole, with null as its before when it did not exist.
    if (was != nullptr && was->isArray() && value.isArray()) {
      difference.emplace_back(member, listDifference(was->asArray(), value.asArray()));
    } else {
      difference.emplace_back(member,
                              Json(JsonObject{{"before", was ? *was : Json()}, {"after", value}}));
    }
  }
  return Json(std::move(difference));
}

// The body of a case, and the answer and difference the command gives on
// the fixture.
std::string goldenText(const GoldenCommand& golden, const AppData& document) {
  // An empty body is not valid JSON, so it never reaches the parser: it is replaced by a body
  // whose label has 1001 characters.
  Json body =
      golden.body.empty()
          ? Json(JsonObject{{"label", Json(std::string(1001, 'x'))}, {"months", Json("12")}})
          : parseJson(golden.body);
  // A new source for each case, so the ids a command creates do not depend on the cases run before
  // it, and adding a case leaves the other golden files as they were.
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  Json answer;
  // Stays an empty object when the command is refused, invalid or changes nothing.
  Json difference = Json(JsonObject{});
  try {
    // Decoding can stop a command in three ways: a refusal returned in the variant, or one of the
    // two exceptions caught below. The apply step is inside the same try, so either exception
    // thrown there is answered alike.
    const DecodedCommand decoded =
        decodeCommandNamed(golden.command, body, DecodeContext{document, "2026-03"});
    if (const auto* refusal = std::get_if<ArgumentRefusal>(&decoded)) {
      answer = failureAnswer(refusal->code, refusal->textKey);
    } else {
      const CommandOutcome outcome = applyCommand(document, std::get<Command>(decoded), context);
      answer = answerOf(outcome, golden.command);
      // The outcome's document is read only after this check, as it is the changed document that
      // is compared with the fixture.
      if (outcome.changed()) {
        difference =
            documentDifference(documentToJson(document), documentToJson(*outcome.document));
      }
    }
  } catch (const BadArgument& error) {
    answer = Json(JsonObject{{"status", Json(400)}, {"error", Json(error.what())}});
  } catch (const ArgumentTooLong&) {
    answer = failureAnswer("textTooLong", "errors.textTooLong");
  }
  // Done only after decoding, which needs the real text: the golden file then shows a short note
  // in place of the 1001 characters.
  if (golden.body.empty())
    body = Json(JsonObject{{"label", Json("x × 1001")}, {"months", Json("12")}});
  // The body is written next to the answer so that a golden file can be read without this table.
  // The final line end is part of the text, both when it is written and when it is compared.
  return writeJson(Json(JsonObject{{"command", Json(golden.command)},
                                   {"body", body},
                                   {"answer", answer},
                                   {"difference", difference}})) +
         "\n";
}

TEST(GoldenCommands, EveryCaseAnswersItsGoldenFile) {
  // Parsed once and passed on as const, so every case starts from the same state.
  const AppData document = parseDocumentFile(readText(kGolden / "fixture.calepa"), kNow);
  for (const GoldenCommand& golden : kGoldenCommands) {
    const std::string text = goldenText(golden, document);
    const fs::path file = kGolden / "commands" / (std::string(golden.name) + ".json");
    // When updating, nothing is compared: a second run without the variable is what checks the
    // files. The stream does not create directories, so the commands directory has to exist
    // already.
    if (updating()) {
      std::ofstream(file, std::ios::binary) << text;
      continue;
    }
    // A missing file ends the test at once, leaving later cases unchecked, while a difference is
    // reported and the loop goes on, so one run lists every case that differs.
    ASSERT_TRUE(fs::exists(file)) << file << " is missing: run scripts/update-golden";
    EXPECT_EQ(text, readText(file)) << golden.name
                                    << " differs from its golden file: if the change is meant, "
                                       "run scripts/update-golden and review the diff";
  }
}

}  // namespace
}  // namespace calepa
