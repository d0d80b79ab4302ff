#include "host/options.h"

#include <gtest/gtest.h>

namespace calepa {
namespace {

TEST(ParseOptions, ReadsTheCommandLine) {
  using Action = Options::Action;
  const struct {
    std::vector<std::string> arguments;
    bool ok;
    Action action;
    bool serve;
    int port;
    const char* dataDirectory;
  } cases[] = {
      {{}, true, Action::Run, false, 0, nullptr},
      {{"--serve"}, true, Action::Run, true, 0, nullptr},
      {{"--serve", "--port", "8123", "--data-dir", "/tmp/x"},
       true,
       Action::Run,
       true,
       8123,
       "/tmp/x"},
      {{"--port", "0"}, true, Action::Run, false, 0, nullptr},
      {{"--version"}, true, Action::Version, false, 0, nullptr},
      {{"--help"}, true, Action::Help, false, 0, nullptr},
      {{"check", "a.calepa"}, true, Action::Check, false, 0, nullptr},
      {{"normalise", "a.calepa", "-o", "b.calepa"}, true, Action::Normalise, false, 0, nullptr},
      {{"--port"}, false, Action::Run, false, 0, nullptr},
      {{"--port", "65536"}, false, Action::Run, false, 0, nullptr},
      {{"--port", "-1"}, false, Action::Run, false, 0, nullptr},
      {{"--port", "80a"}, false, Action::Run, false, 0, nullptr},
      {{"--data-dir", ""}, false, Action::Run, false, 0, nullptr},
      {{"--verbose"}, false, Action::Run, false, 0, nullptr},
      {{"Foyer.calepa"}, true, Action::Run, false, 0, nullptr},
      {{"a.calepa", "b.calepa"}, false, Action::Run, false, 0, nullptr},
  };
  for (const auto& c : cases) {
    std::string error;
    auto options = parseOptions(c.arguments, error);
    std::string label = c.arguments.empty() ? "(none)" : c.arguments[0];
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
  }
}

TEST(ParseOptions, PassesTheVerbArgumentsOn) {
  std::string error;
  auto options = parseOptions({"normalise", "in.calepa", "-o", "out.calepa"}, error);
  ASSERT_TRUE(options);
  EXPECT_EQ(options->commandArguments, (std::vector<std::string>{"in.calepa", "-o", "out.calepa"}));
}

TEST(Identity, ShowsInVersionAndHelp) {
  EXPECT_EQ(versionText(), "Calepa 0.2.0 (app.calepa.comptes)\n");
  const std::string help = helpText();
  for (const char* part :
       {"Calepa 0.2.0", "Gestion personnelle des comptes bancaires", "app.calepa.comptes",
        "--serve", "--port", "--data-dir", "check", "normalise"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace calepa
