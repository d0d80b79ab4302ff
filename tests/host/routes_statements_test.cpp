/*
 * Drives the statement commands from file to document and back. A test writes a file into the
 * fixture's folder, queues its path as the next dialog answer and sends chooseStatement; the
 * preview that comes back carries a token, and importAll turns that preview into the body of
 * importStatement. The order matters: the queue must be filled before the command that opens a
 * dialog, and a token serves for one import. The revision and the bytes on disk tell whether a
 * step changed anything.
 */
#include "host/routes_statements.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <fstream>
#include <sstream>

#include "features/document/document.h"
#include "route_test_support.h"
#include "storage/file_dialogs.h"

namespace calepa {
namespace {

// Answers each dialog with the next path of the list (nothing: cancelled).
class ScriptedDialogs final : public FileDialogs {
 public:
  // The front is the next answer. An empty optional in the queue and an empty queue both cancel,
  // so assigning a new list before a command also drops whatever was left.
  std::deque<std::optional<std::string>> answers;
  // Titles of open and save dialogs alike, in the order they were shown. Nothing clears the list,
  // so a test that compares the whole of it has to count its earlier dialogs too.
  std::vector<std::string> titles;
  std::optional<std::string> open(const std::string& title, const std::string&,
                                  const std::vector<std::string>&) override {
    return next(title);
  }
  std::optional<std::string> save(const std::string& title, const std::string&, const std::string&,
                                  const std::vector<std::string>&) override {
    return next(title);
  }

 private:
  // The title is recorded before the answer is looked up, so a cancelled dialog still counts as
  // shown.
  std::optional<std::string> next(const std::string& title) {
    titles.push_back(title);
    // Calling front() on an empty deque is undefined, so this check has to come first.
    if (answers.empty()) return std::nullopt;
    // Taken out before pop_front, which destroys the element.
    std::optional<std::string> answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// Binary mode keeps line endings as they are, so exports compare byte for byte. A file that does
// not open reads as an empty string.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class StatementRoutes : public testing::RouteTest {
 protected:
  void SetUp() override {
    RouteTest::SetUp();
    // The context keeps the address of scripted, not a copy: tests can change its answers after
    // the router is built.
    router = std::make_unique<Router>(
        hostRoutes(),
        RouteContext{storage->appStore(), storage->localStore(), clock, nullptr, &scripted},
        nullptr, std::span<const EmbeddedAsset>{}, RouterOptions{});
    // The IBAN is the one on the first line of kCsv, which lets a preview find this account when
    // the request names none.
    const Answer saved =
        command("saveAccount", Json(JsonObject{{"name", "Joint"},
                                               {"bankId", "lcl"},
                                               {"initialBalance", "0"},
                                               {"iban", "FR76 3000 4000 0100 0123 4567 890"}}));
    // Copied into the fixture because the answer ends with SetUp.
    accountId = std::string(saved.body.find("id")->asString());
    // A second account, without an IBAN: a preview that settles on the first one cannot have done
    // so because it was the only choice.
    command("saveAccount",
            Json(JsonObject{{"name", "Autre"}, {"bankId", "lcl"}, {"initialBalance", "0"}}));
  }

  // The stream is a temporary, closed and flushed at the end of its statement, so the file is
  // complete when its path is returned. An existing file of the same name is replaced.
  std::string file(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // The import of every line the preview checks.
  Json importAll(const Json& answer) {
    // The references point into the answer, and find's result is used unchecked: the answer must
    // hold a preview.
    const Json& preview = *answer.find("preview");
    JsonArray lines;
    for (const Json& line : preview.find("lines")->asArray()) {
      // Lines that are not selected are sent too, with their flag as the preview set it.
      lines.push_back(Json(JsonObject{{"number", *line.find("number")},
                                      {"selected", *line.find("selected")},
                                      {"categoryId", *line.find("categoryId")}}));
    }
    // The reading choices go back just as the preview reported them, so the import reads the file
    // the way it was shown. Only markChecked is the test's own.
    JsonObject body{{"token", *answer.find("token")},
                    {"accountId", *preview.find("accountId")},
                    {"statementIndex", *preview.find("statementIndex")},
                    {"dateOrder", *preview.find("dateOrder")},
                    {"mapping", *preview.find("mapping")},
                    {"markChecked", true},
                    {"lines", Json(std::move(lines))}};
    return Json(std::move(body));
  }

  ScriptedDialogs scripted;
  std::string accountId;
};

// The first row holds the IBAN and the second the column titles. The two CB CAFE rows are
// identical on purpose: they are two purchases, not one read twice.
constexpr const char* kCsv =
    "Compte courant;FR76 3000 4000 0100 0123 4567 890\n"
    "Date;Libellé;Débit;Crédit\n"
    "02/01/2025;CB CAFE;4,20;\n"
    "02/01/2025;CB CAFE;4,20;\n"
    "03/01/2025;SALAIRE;;1 500,00\n";

TEST_F(StatementRoutes, ChooseShowsThePreviewAndImportIsOneChangeThatIsNotRepeated) {
  scripted.answers = {file("janvier.csv", kCsv)};
  const std::uint64_t before = revision();
  const Answer chosen = command("chooseStatement", Json(JsonObject{{"accountId", ""}}));
  ASSERT_EQ(chosen.status, 200) << writeJson(chosen.body);
  EXPECT_EQ(scripted.titles, std::vector<std::string>{"Importer un relevé"});
  // Choosing a file only reads it; the document stays at its revision until the import.
  EXPECT_EQ(revision(), before);
  const Json& preview = *chosen.body.find("preview");
  EXPECT_EQ(preview.find("accountId")->asString(), accountId);  // named by its IBAN
  EXPECT_EQ(preview.find("countsText")->asString(), "3 nouvelles · 0 déjà présente · 0 rapprochée");
  EXPECT_EQ(preview.find("format")->asString(), "CSV");

  const Answer imported = command("importStatement", importAll(chosen.body));
  ASSERT_EQ(imported.status, 200) << writeJson(imported.body);
  // Three operations, one revision: a single undo takes back the whole file.
  EXPECT_EQ(revision(), before + 1);
  EXPECT_EQ(view("history").find("undoTitle")->asString(),
            "Annuler\u00a0: import du relevé janvier.csv");
  // The token is spent.
  EXPECT_EQ(command("importStatement", importAll(chosen.body)).status, 400);

  scripted.answers = {file("janvier.csv", kCsv)};
  // The same rows now match the imported operations, the identical pair included: 3 present, 0
  // new. This preview is closed without an import, so the revision stays at before + 1.
  const Answer again = command("chooseStatement", Json(JsonObject{{"accountId", accountId}}));
  EXPECT_EQ(again.body.find("preview")->find("countsText")->asString(),
            "0 nouvelle · 3 déjà présentes · 0 rapprochée");
  EXPECT_EQ(
      command("closeStatement", Json(JsonObject{{"token", *again.body.find("token")}})).status,
      200);
  EXPECT_EQ(revision(), before + 1);

  scripted.answers = {std::nullopt};
  EXPECT_EQ(command("chooseStatement", Json(JsonObject{{"accountId", accountId}}))
                .body.find("outcome")
                ->asString(),
            "cancelled");
}

TEST_F(StatementRoutes, ImportsDatesInTheOrderThePreviewReadThem) {
  // 25 cannot be a month, so 12/25/2004 reads only as month first and gives 2004-12-25.
  scripted.answers = {file("us.qif", "!Type:Bank\nD12/25/2004\nT-1.00\nPNoël\n^\n")};
  const Answer chosen = command("chooseStatement", Json(JsonObject{{"accountId", accountId}}));
  const Json& preview = *chosen.body.find("preview");
  EXPECT_EQ(preview.find("dateOrder")->asString(), "monthFirst");
  ASSERT_EQ(command("importStatement", importAll(chosen.body)).status, 200);
  const Json list = view("operationsList?id=" + accountId + "&month=2004-12");
  EXPECT_NE(writeJson(list).find("2004-12-25"), std::string::npos);
}

TEST_F(StatementRoutes, RefusesWhatIsNotAStatementInFrench) {
  // A named pipe is never read (it could hold the host); it is no statement.
  const std::string pipe = (folder / "tube.ofx").string();
  // Nothing opens the writing end, so a plain open for reading would wait forever and the test
  // would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& path : {file("lettre.txt", "Bonjour,\nune lettre.\n"), pipe}) {
    scripted.answers = {path};
    const Answer refused = command("chooseStatement", Json(JsonObject{{"accountId", accountId}}));
    // A refused file is a normal answer with ok false and a code, unlike the spent token, which
    // gets status 400.
    EXPECT_EQ(refused.status, 200) << path;
    EXPECT_FALSE(refused.body.find("ok")->asBool()) << path;
    EXPECT_EQ(refused.body.find("code")->asString(), "notStatement") << path;
    EXPECT_EQ(refused.body.find("error")->asString(),
              "Ce fichier n’est pas un relevé reconnu (OFX, QIF, CSV ou CAMT.053).");
  }
}

TEST_F(StatementRoutes, RemembersTheColumnsTheUserMappedForTheAccount) {
  // Without a row of titles the columns cannot be told apart, so the preview asks for a mapping
  // and lists no lines.
  const std::string csv = "01/03/2025;Marché;-12,00\n02/03/2025;Pain;-3,40\n";
  scripted.answers = {file("sans-titres.csv", csv)};
  const Answer chosen = command("chooseStatement", Json(JsonObject{{"accountId", accountId}}));
  const Json& asked = *chosen.body.find("preview");
  EXPECT_TRUE(asked.find("needsMapping")->asBool());
  EXPECT_TRUE(asked.find("lines")->asArray().empty());
  // Columns count from 0, and -1 stands for one the file lacks. The amounts are signed in column
  // 2, so debit and credit are both -1.
  const Json mapping(
      JsonObject{{"date", 0}, {"label", 1}, {"amount", 2}, {"debit", -1}, {"credit", -1}});
  // The token stands for the file already chosen. The queue is empty by now, so a second dialog
  // would be cancelled.
  const Answer mapped =
      command("previewStatement", Json(JsonObject{{"token", *chosen.body.find("token")},
                                                  {"accountId", accountId},
                                                  {"statementIndex", 0},
                                                  {"dateOrder", "dayFirst"},
                                                  {"mapping", mapping}}));
  ASSERT_EQ(mapped.status, 200) << writeJson(mapped.body);
  EXPECT_EQ(mapped.body.find("preview")->find("lines")->asArray().size(), 2u);
  ASSERT_EQ(command("importStatement", importAll(mapped.body)).status, 200);

  scripted.answers = {file("sans-titres.csv", csv)};
  // This request carries no mapping, yet both rows are read and recognised: the columns come from
  // what was kept for the account.
  const Answer remembered = command("chooseStatement", Json(JsonObject{{"accountId", accountId}}));
  EXPECT_EQ(remembered.body.find("preview")->find("countsText")->asString(),
            "0 nouvelle · 2 déjà présentes · 0 rapprochée");
}

TEST_F(StatementRoutes, ExportWritesTheListThroughTheSaveDialog) {
  scripted.answers = {file("janvier.csv", kCsv)};
  const Answer chosen = command("chooseStatement", Json(JsonObject{{"accountId", accountId}}));
  ASSERT_EQ(command("importStatement", importAll(chosen.body)).status, 200);
  const std::filesystem::path target = folder / "export.qif";
  scripted.answers = {target.string()};
  // Only q narrows the list, and it ignores case: "salaire" keeps SALAIRE and drops the two CB
  // CAFE rows.
  const Json body(JsonObject{{"accountId", accountId},
                             {"format", "qif"},
                             {"monthFilter", ""},
                             {"q", "salaire"},
                             {"category", ""},
                             {"type", ""},
                             {"checked", ""}});
  const Answer exported = command("exportOperations", body);
  ASSERT_EQ(exported.status, 200) << writeJson(exported.body);
  EXPECT_EQ(exported.body.find("message")->asString(), "Opérations exportées dans export.qif.");
  // The date is written day first, and CX reflects the markChecked that importAll sent.
  EXPECT_EQ(readAll(target), "!Type:Bank\nD03/01/2025\nT1500.00\nCX\nPSALAIRE\n^\n");
  scripted.answers = {std::nullopt};
  EXPECT_EQ(command("exportOperations", body).body.find("outcome")->asString(), "cancelled");

  // The linked document is never written over by an export.
  const std::filesystem::path linked = folder / "Comptes.calepa";
  std::ofstream(linked, std::ios::binary) << serialiseDocument(*storage->appStore().data());
  ASSERT_EQ(storage->appStore().openFile(linked.string()), FileCommandOutcome::Done);
  // Flushed before the bytes are read, so that a pending write cannot change the file between the
  // two reads.
  storage->appStore().flush();
  const std::string document = readAll(linked);
  scripted.answers = {linked.string()};
  const Answer refused = command("exportOperations", body);
  EXPECT_EQ(refused.body.find("code")->asString(), "linkedFile");
  EXPECT_EQ(readAll(linked), document);
}

}  // namespace
}  // namespace calepa
