/*
 * Checks how a list of command line arguments becomes an Options value or a French error message,
 * and what the version and help texts contain. parseOptions returns an empty optional on refusal
 * and writes the reason into its second argument. One table covers what is accepted and refused, a
 * second one the exact wording of refusals, and a separate test the arguments that follow a verb.
 */
#include "host/options.h"

#include <gtest/gtest.h>

namespace calepa {
namespace {

TEST(ParseOptions, ReadsTheCommandLine) {
  using Action = Options::Action;
  const struct {
    std::vector<std::string> arguments;
    // On a refused row only this flag and a non-empty error are checked; the remaining columns are
    // fillers.
    bool ok;
    Action action;
    bool serve;
    // 0 is both the default and a value that may be given. The rows test the edges of the range:
    // 65536 is one too many, -1 one too few, and "80a" shows that the whole text must be a number.
    int port;
    const char* dataDirectory;
    // A null pointer here or in dataDirectory means the option must be absent. The "check" and
    // "normalise" rows expect no file, because what follows a verb goes to commandArguments. After
    // "--" a leading dash no longer marks an option, so "-Foyer.calepa" is a file.
    const char* file;
  } cases[] = {
      {{}, true, Action::Run, false, 0, nullptr, nullptr},
      {{"--serve"}, true, Action::Run, true, 0, nullptr, nullptr},
      {{"--serve", "--port", "8123", "--data-dir", "/tmp/x"},
       true,
       Action::Run,
       true,
       8123,
       "/tmp/x",
       nullptr},
      {{"--port", "0"}, true, Action::Run, false, 0, nullptr, nullptr},
      {{"--version"}, true, Action::Version, false, 0, nullptr, nullptr},
      {{"--help"}, true, Action::Help, false, 0, nullptr, nullptr},
      {{"check", "a.calepa"}, true, Action::Check, false, 0, nullptr, nullptr},
      {{"normalise", "a.calepa", "-o", "b.calepa"},
       true,
       Action::Normalise,
       false,
       0,
       nullptr,
       nullptr},
      // A verb stays a verb, also with nothing after it; in any other place
      // the word is a file name.
      {{"check"}, true, Action::Check, false, 0, nullptr, nullptr},
      {{"--serve", "check"}, true, Action::Run, true, 0, nullptr, "check"},
      {{"--port"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"--port", "65536"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"--port", "-1"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"--port", "80a"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"--data-dir", ""}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"--verbose"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"Foyer.calepa"}, true, Action::Run, false, 0, nullptr, "Foyer.calepa"},
      {{"/home/u/Mes comptes.calepa"},
       true,
       Action::Run,
       false,
       0,
       nullptr,
       "/home/u/Mes comptes.calepa"},
      {{"Foyer.calepa", "--serve", "--data-dir", "/tmp/x"},
       true,
       Action::Run,
       true,
       0,
       "/tmp/x",
       "Foyer.calepa"},
      {{"--data-dir", "/tmp/x", "--", "-Foyer.calepa"},
       true,
       Action::Run,
       false,
       0,
       "/tmp/x",
       "-Foyer.calepa"},
      // The value of --data-dir is not taken for the file.
      {{"--data-dir", "Foyer.calepa"}, true, Action::Run, false, 0, "Foyer.calepa", nullptr},
      {{"a.calepa", "b.calepa"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"a.calepa", "--", "b.calepa"}, false, Action::Run, false, 0, nullptr, nullptr},
      {{"--version", "a.calepa"}, false, Action::Run, false, 0, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    auto options = parseOptions(c.arguments, error);
    std::string label;
    for (const auto& argument : c.arguments) label += argument + " ";
    // Fatal, since the lines below read through the optional; the first wrong row therefore ends
    // the whole test.
    ASSERT_EQ(options.has_value(), c.ok) << label;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << label;
      continue;
    }
    EXPECT_EQ(options->action, c.action) << label;
    EXPECT_EQ(options->serve, c.serve) << label;
    EXPECT_EQ(options->port, c.port) << label;
    EXPECT_EQ(options->dataDirectory.has_value(), c.dataDirectory != nullptr) << label;
    if (c.dataDirectory) {
      EXPECT_EQ(*options->dataDirectory, c.dataDirectory);
    }
    // Wrapping the expected text in an optional lets one comparison cover both absence and
    // content, and compares characters rather than pointers.
    EXPECT_EQ(options->file, c.file ? std::optional<std::string>(c.file) : std::nullopt) << label;
  }
}

TEST(ParseOptions, PassesTheVerbArgumentsOn) {
  std::string error;
  auto options = parseOptions({"normalise", "in.calepa", "-o", "out.calepa"}, error);
  ASSERT_TRUE(options);
  // The verb itself is dropped and the rest is kept in order; "-o" is passed through instead of
  // being refused as an unknown option.
  EXPECT_EQ(options->commandArguments, (std::vector<std::string>{"in.calepa", "-o", "out.calepa"}));
}

// What the user typed wrong is said in French.
TEST(ParseOptions, RefusesInFrench) {
  const struct {
    std::vector<std::string> arguments;
    // Compared character for character, so the no-break space before the colon and the curly
    // apostrophe must match. A missing value and an empty one after --data-dir have different
    // messages, and with two files the message names the second.
    const char* error;
  } cases[] = {
      {{"--bogus"}, "option inconnue\u00a0: --bogus"},
      {{"--port", "abc"}, "--port attend un nombre de 0 à 65535"},
      {{"--data-dir"}, "--data-dir attend une valeur"},
      {{"--data-dir", ""}, "--data-dir attend un dossier"},
      {{"a.calepa", "b.calepa"}, "un seul fichier peut être ouvert\u00a0: b.calepa"},
      {{"--help", "--serve"}, "--version et --help s\u2019emploient seuls"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parseOptions(c.arguments, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(Identity, ShowsInVersionAndHelp) {
  // The version is written out here and again in the list below; both must change with it.
  EXPECT_EQ(versionText(), "Calepa 0.2.0\n");
  const std::string help = helpText();
  // Help is searched for fragments only, so its layout and order may change without touching this
  // test.
  for (const char* part :
       {"Calepa 0.2.0", "Gestion personnelle des comptes bancaires", "app.calepa.comptes",
        "--serve", "--port", "--data-dir", "check", "normalise",
        "Utilisation\u00a0:", "indique si le fichier est un fichier Calepa valide", "statement"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace calepa
