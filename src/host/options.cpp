#include "host/options.h"

#include "host/identity.h"

namespace calepa {

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  if (!arguments.empty() && (arguments[0] == "check" || arguments[0] == "normalise")) {
    options.action = arguments[0] == "check" ? Options::Action::Check : Options::Action::Normalise;
    options.commandArguments.assign(arguments.begin() + 1, arguments.end());
    return options;
  }
  if (!arguments.empty() && arguments[0] == "statement") {
    options.action = Options::Action::Statement;
    options.commandArguments.assign(arguments.begin() + 1, arguments.end());
    return options;
  }
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        error = argument + " needs a value";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    if (optionsEnded || !argument.starts_with("-")) {
      if (options.file) {
        error = "only one file can be opened: " + argument;
        return std::nullopt;
      }
      options.file = argument;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--version" || argument == "-V") {
      options.action = Options::Action::Version;
    } else if (argument == "--help" || argument == "-h") {
      options.action = Options::Action::Help;
    } else if (argument == "--automation") {
      options.automation = true;
    } else if (argument == "--serve") {
      options.serve = true;
    } else if (argument == "--port") {
      std::string text;
      if (!value(text)) return std::nullopt;
      if (text.empty() || text.size() > 5 ||
          text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) > 65535) {
        error = "--port needs a number from 0 to 65535";
        return std::nullopt;
      }
      options.port = static_cast<std::uint16_t>(std::stoul(text));
    } else if (argument == "--data-dir") {
      std::string text;
      if (!value(text)) return std::nullopt;
      if (text.empty()) {
        error = "--data-dir needs a folder";
        return std::nullopt;
      }
      options.dataDirectory = text;
    } else {
      error = "unknown argument: " + argument;
      return std::nullopt;
    }
  }
  if (options.action != Options::Action::Run && arguments.size() > 1) {
    error = "--version and --help take no other argument";
    return std::nullopt;
  }
  return options;
}

std::string versionText() { return std::string(kProductName) + " " + kProductVersion + "\n"; }

std::string helpText() {
  return std::string(kProductName) + " " + kProductVersion + " — " + kDescription + "\n" +
         "Identifier: " + kIdentifier +
         "\n\n"
         "Usage:\n"
         "  calepa [--data-dir DIR] [FICHIER]       open the window (browser mode without a "
         "display)\n"
         "                                          and, when given, the file\n"
         "  calepa --serve [--port N] [--data-dir DIR] [FICHIER]\n"
         "                                          serve the page on 127.0.0.1 and print its "
         "address\n"
         "  calepa check FICHIER                    tell whether the file is a document\n"
         "  calepa normalise FICHIER [-o SORTIE]    write the file in its canonical form\n"
         "  calepa statement FICHIER                print what a bank statement holds (JSON)\n"
         "  calepa --version | --help\n"
         "\n"
         "Options:\n"
         "  --serve          browser mode: no window; open the printed address in a browser\n"
         "  --port N         port of the browser mode (0, the default, picks a free one)\n"
         "  --data-dir DIR   where the local store lives (default: $XDG_DATA_HOME/calepa\n"
         "                   or ~/.local/share/calepa)\n";
}

}  // namespace calepa
