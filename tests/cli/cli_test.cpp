/*
 * Runs the built program through the shell, as a user would, and checks its exit status, its two
 * output streams and the files it leaves. Each test gets its own folder, which holds its inputs,
 * the captured streams and any written file, so counting the folder's entries reveals leftovers.
 * The expected statuses are 0 for success, 1 for a text that is not a valid document, and 2 for
 * wrong usage or a file that cannot be read or written.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened reads as an
// empty text.
std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // program is started on it.
  std::ofstream(path, std::ios::binary) << text;
}

// Makes one shell word of any text. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart; clearing it first removes what
    // an interrupted run left.
    folder_ = fs::path(::testing::TempDir()) /
              ("calepa_cli_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // `shell` runs before the program, in the same shell.
  Outcome run(const std::vector<std::string>& args, const std::string& shell = "") {
    // Appended rather than " " + ...: GCC 12 at -O3 warns of a possible
    // overlap in that concatenation (-Wrestrict), a false positive.
    std::string command = shell + quoted(CALEPA_BINARY);
    for (const std::string& arg : args) command.append(" ").append(quoted(arg));
    // The captured streams lie in the test's folder, so they count among its entries in the tests
    // that look for leftovers.
    const fs::path out = folder_ / "stdout.txt";
    const fs::path err = folder_ / "stderr.txt";
    command.append(" >").append(quoted(out.string())).append(" 2>").append(quoted(err.string()));
    // Returns once the shell has ended, so both captured files are complete when they are read
    // below.
    const int raw = std::system(command.c_str());
    Outcome result;
    // The exit code has a meaning only after a normal exit. Anything else gives -1, which no test
    // expects.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = readFile(out);
    result.err = readFile(err);
    return result;
  }

  fs::path file(const std::string& name, const std::string& text) {
    const fs::path path = folder_ / name;
    writeFile(path, text);
    return path;
  }

  fs::path folder_;
};

// An older version with oddities that tell the commands apart: an amount that is text, an
// operation that is a bare number, and a top-level key that normalising drops.
constexpr const char* kDocument =
    R"({"version": 3, "accounts": [{"id": "a", "name": "Joint"}], "categories": [],
        "operations": [{"id": "o1", "amount": "x"}, 42], "notes": "dropped"})";

TEST_F(CommandLine, VersionAndHelp) {
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Calepa 0.2.0\n");

  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("calepa check FICHIER"), std::string::npos);
  EXPECT_NE(help.out.find("calepa normalise FICHIER [-o SORTIE]"), std::string::npos);
}

TEST_F(CommandLine, WrongUsageGivesTwoWithTheUsageOnTheErrorStream) {
  // In turn: an unknown command, a missing file, one file too many, a missing file again, an
  // option other than -o, and an argument after --version.
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"bogus"},
                                             {"check"},
                                             {"check", "a", "b"},
                                             {"normalise"},
                                             {"normalise", "a", "-x", "b"},
                                             {"--version", "extra"}}) {
    const Outcome result = run(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("calepa check FICHIER"), std::string::npos);
  }
}

TEST_F(CommandLine, CheckSummarisesADocument) {
  const Outcome result = run({"check", file("doc.calepa", kDocument).string()});
  EXPECT_EQ(result.status, 0);
  // The bare 42 counts as an operation, hence 2. French puts a no-break space before the colon.
  EXPECT_EQ(result.out, "Fichier Calepa valide\u00a0: 1 compte, 2 op\u00e9rations.\n");
  EXPECT_TRUE(result.err.empty());

  const Outcome empty =
      run({"check", file("empty.calepa", R"({"version": 7, "accounts": []})").string()});
  // Zero takes the singular in French, and a document without an "operations" key counts none.
  EXPECT_EQ(empty.out, "Fichier Calepa valide\u00a0: 0 compte, 0 op\u00e9ration.\n");
}

TEST_F(CommandLine, CheckRefusesWhatIsNotADocument) {
  // An empty text, an array instead of an object, a version given as text, and broken JSON.
  for (const std::string text : {"", "[]", "{\"version\": \"7\", \"accounts\": []}", "{not json"}) {
    const Outcome result = run({"check", file("bad.calepa", text).string()});
    EXPECT_EQ(result.status, 1) << text;
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find("ce n’est pas un fichier Calepa valide"), std::string::npos);
  }
}

TEST_F(CommandLine, UnreadableFilesGiveTwoWithTheReasonInFrench) {
  const Outcome missing = run({"check", (folder_ / "missing.calepa").string()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("fichier ou dossier introuvable"), std::string::npos);

  // A folder exists but cannot be read as a file, so its reason differs from that of a missing
  // one.
  const Outcome folder = run({"normalise", folder_.string()});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("c’est un dossier"), std::string::npos);
}

TEST_F(CommandLine, NormaliseWritesTheCanonicalText) {
  const fs::path input = file("doc.calepa", kDocument);
  const Outcome printed = run({"normalise", input.string()});
  EXPECT_EQ(printed.status, 0);
  // The input says version 3; the canonical text carries version 7.
  EXPECT_TRUE(printed.out.starts_with("{\n  \"version\": 7,\n  \"accounts\": [\n"));
  EXPECT_EQ(printed.out.find("\"notes\""), std::string::npos);
  EXPECT_NE(printed.out.find("\"operations\": [\n    {\n      \"id\": \"o1\",\n      \"amount\": "
                             "\"x\"\n    },\n    42\n  ],"),
            std::string::npos);

  // Into a file: the same text, and the canonical text is a fixed point.
  const fs::path output = folder_ / "out.calepa";
  EXPECT_EQ(run({"normalise", input.string(), "-o", output.string()}).status, 0);
  EXPECT_TRUE(readFile(output) == printed.out);
  // Input and output are the same file here, so the text must be read in full before the target is
  // replaced.
  EXPECT_EQ(run({"normalise", output.string(), "-o", output.string()}).status, 0);
  EXPECT_TRUE(readFile(output) == printed.out);
  // No temporary file is left behind.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  EXPECT_EQ(files, 4);  // doc, out, stdout, stderr
}

TEST_F(CommandLine, NormaliseKeepsTheTargetWhenItCannotWrite) {
  const fs::path input = file("doc.calepa", kDocument);
  // The parent folder "none" does not exist, and the program is expected to report that instead of
  // creating it.
  const Outcome noFolder =
      run({"normalise", input.string(), "-o", (folder_ / "none" / "out.calepa").string()});
  EXPECT_EQ(noFolder.status, 2);
  EXPECT_NE(noFolder.err.find("fichier ou dossier introuvable"), std::string::npos);

  // The target is the valid document itself: a refused input must leave it byte for byte as it
  // was.
  const Outcome invalid =
      run({"normalise", file("bad.calepa", "[]").string(), "-o", input.string()});
  EXPECT_EQ(invalid.status, 1);
  EXPECT_EQ(readFile(input), kDocument);
}

// The written file has the modes of every file the program writes, whatever
// the umask: a new one is its owner's only, an existing one keeps its mode,
// and one marked read-only is not replaced.
TEST_F(CommandLine, NormaliseWritesFilesWithTheProgramsModes) {
  const fs::path input = file("doc.calepa", kDocument);
  const auto modeOf = [](const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // Drops the file type bits, so that a regular file compares equal to plain modes such as 0600.
    return info.st_mode & 07777;
  };
  const struct {
    const char* umask;
    mode_t existing;  // 0: no file yet
    int status;
    mode_t mode;
  } cases[] = {
      {"000", 0, 0, 0600},    {"022", 0, 0, 0600},    {"077", 0, 0, 0600},
      {"022", 0640, 0, 0640}, {"000", 0444, 2, 0444},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path output = folder_ / ("out" + std::to_string(n++) + ".calepa");
    if (c.existing != 0) {
      file(output.filename().string(), "avant");
      ::chmod(output.c_str(), c.existing);
    }
    // The umask is set in the shell that starts the program, which inherits it; the test's own
    // umask stays unchanged.
    const Outcome outcome = run({"normalise", input.string(), "-o", output.string()},
                                std::string("umask ") + c.umask + "; ");
    EXPECT_EQ(outcome.status, c.status) << c.umask << " " << outcome.err;
    EXPECT_EQ(modeOf(output), c.mode) << c.umask << " " << std::oct << c.existing;
    if (c.status != 0) {
      // A refused write must leave the old text too, not only the old mode.
      EXPECT_EQ(readFile(output), "avant");
    }
  }
}

TEST_F(CommandLine, NormaliseKeepsTheTargetWhenAWriteFailsHalfway) {
  // Several pieces of text, so that writes fail while more are on their way.
  std::string text = R"({"version": 7, "accounts": [], "operations": [)";
  // Each entry takes over 50 bytes, so the input is about 227 kB, more than three times the size
  // limit set below.
  for (int i = 0; i < 4000; ++i) {
    if (i > 0) text += ',';
    text += R"({"id": "o)" + std::to_string(i) + R"(", "label": "Courses du samedi au marché"})";
  }
  text += "]}";
  const fs::path input = file("big.calepa", text);
  const fs::path output = file("out.calepa", kDocument);
  // Files may not grow past 64 kB: a write beyond fails with EFBIG.
  const Outcome full =
      run({"normalise", input.string(), "-o", output.string()}, "trap '' XFSZ; ulimit -f 128; ");
  EXPECT_EQ(full.status, 2);
  EXPECT_NE(full.err.find("le fichier est trop grand"), std::string::npos) << full.err;
  EXPECT_EQ(readFile(output), kDocument);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
  // A partly written temporary file left in the folder would make this five.
  EXPECT_EQ(files, 4);  // big, out, stdout, stderr
}

}  // namespace
