/*
 * Runs the built program's `statement` command through the shell and checks its exit status,
 * standard output and standard error together. The helper redirects both streams to files in a
 * folder named after the running test, waits for the process to end, and only then reads them
 * back. The tests then compare those three results with what each sample in the data folder should
 * give: JSON and 0 for a readable one, a French message and 2 for a refused one.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Exit statuses run from 0 to 255, so -1 can't be mistaken for one.
  int status = -1;
  std::string out;
  std::string err;
};

std::string readAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

Outcome statementVerb(const fs::path& input) {
  const fs::path folder =
      fs::path(::testing::TempDir()) /
      ("calepa_statement_" +
       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  fs::create_directories(folder);
  // The single quotes keep spaces and shell characters in a path literal, so no path used here may
  // itself contain a single quote.
  const std::string command = std::string("'") + CALEPA_BINARY + "' statement '" + input.string() +
                              "' >'" + (folder / "out").string() + "' 2>'" +
                              (folder / "err").string() + "'";
  const int raw = std::system(command.c_str());
  // std::system returns a wait status, not the exit code; a process ended by a signal has no exit
  // code and yields -1.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readAll(folder / "out"), readAll(folder / "err")};
}

const fs::path kData = fs::path(CALEPA_TEST_DATA) / "statements";

TEST(StatementVerb, PrintsWhatWasReadAsJson) {
  const Outcome result = statementVerb(kData / "camt053.xml");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.err.empty());
  EXPECT_TRUE(result.out.starts_with("{\n  \"format\": \"CAMT.053\",\n  \"statements\": [\n"));
  EXPECT_NE(result.out.find("\"account\": \"FR7630004000010001234567890\""), std::string::npos);
  // The line break and indentation are part of the match, so this also fixes that `reference`
  // directly follows `amount`.
  EXPECT_NE(result.out.find("\"amount\": -4220,\n          \"reference\": \"REF-001\""),
            std::string::npos);
  EXPECT_NE(result.out.find("\"reason\": \"opération en attente\""), std::string::npos);
}

TEST(StatementVerb, RefusesWhatIsNotAStatementWithTwo) {
  const struct {
    fs::path file;
    std::string message;
  } cases[] = {
      {kData / "not_a_statement.txt",
       "Ce fichier n’est pas un relevé reconnu (OFX, QIF, CSV ou CAMT.053).\n"},
      {kData / "ofx_usd.ofx",
       "Ce relevé est en USD\u00a0: seuls les relevés en euros sont importés.\n"},
  };
  for (const auto& c : cases) {
    const Outcome result = statementVerb(c.file);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(result.err, c.message);
  }
  // A file that can't be opened shares status 2; its message isn't compared.
  EXPECT_EQ(statementVerb(kData / "missing.ofx").status, 2);
}

}  // namespace
