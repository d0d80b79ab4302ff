#pragma once

// The command line of the program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace calepa {

struct Options {
  enum class Action : std::uint8_t { Run, Version, Help, Check, Normalise, Statement };
  Action action = Action::Run;
  bool serve = false;                        // --serve: browser mode even with a display
  std::uint16_t port = 0;                    // --port N; 0 picks a free port
  std::optional<std::string> dataDirectory;  // --data-dir DIR
  // --automation: lets a WebDriver session drive the window. Honoured only
  // when the environment sets CALEPA_TEST_AUTOMATION=1, so that a test harness,
  // never an ordinary start, opens the web view to remote control.
  bool automation = false;
  // A document to open at start, as the settings screen's "Ouvrir" would: the
  // file given by the desktop's "open with" (the MIME association) or typed
  // after the options. After "--", the next argument is the file even when it
  // starts with "-".
  std::optional<std::string> file;
  // The arguments of "check" and "normalise", after the verb.
  std::vector<std::string> commandArguments;
};

// Reads the arguments (without the program name). Gives the options, or sets
// `error` to a one-line message and gives nothing.
std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error);

// The text of --help and --version.
std::string helpText();
std::string versionText();

}  // namespace calepa
