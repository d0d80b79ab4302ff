/*
 * Turns the argument list into an Options value and builds the texts of --help and --version. A
 * leading verb ends parsing at once, its remaining words kept unread; otherwise one left-to-right
 * pass handles options and at most one file. The first mistake stops the pass with a message in
 * `error` and no options, which the caller prints above the help text. Nothing here touches the
 * disk, so whether the named file exists is for the caller to check.
 */
#include "host/options.h"

#include "host/identity.h"

namespace calepa {

std::optional<Options> parseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  // A verb counts only as the first word: in "--serve check", "check" is taken as a file to open.
  // What follows the verb is not checked here.
  if (!arguments.empty() && (arguments[0] == "check" || arguments[0] == "normalise")) {
    options.action = arguments[0] == "check" ? Options::Action::Check : Options::Action::Normalise;
    options.commandArguments.assign(arguments.begin() + 1, arguments.end());
    return options;
  }
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Takes the next argument as the option's value and moves `i` onto it, so that the loop does
    // not read it again as an option or a file. The value may itself start with "-": "--data-dir
    // --serve" names a folder called "--serve".
    auto value = [&](std::string& out) {
      if (i + 1 >= arguments.size()) {
        error = argument + " attend une valeur";
        return false;
      }
      out = arguments[++i];
      return true;
    };
    // A lone "-" also starts with a dash, so it is refused as an unknown option unless "--" came
    // before it.
    if (optionsEnded || !argument.starts_with("-")) {
      if (options.file) {
        error = "un seul fichier peut être ouvert : " + argument;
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
      // The order matters: std::stoul throws on text without digits and on overflow, so it runs
      // only once the text is known to be one to five digits. "99999" gets that far and fails the
      // range test, while "00080" gives port 80. The cast below therefore cannot truncate.
      if (text.empty() || text.size() > 5 ||
          text.find_first_not_of("0123456789") != std::string::npos || std::stoul(text) > 65535) {
        error = "--port attend un nombre de 0 à 65535";
        return std::nullopt;
      }
      options.port = static_cast<std::uint16_t>(std::stoul(text));
    } else if (argument == "--data-dir") {
      std::string text;
      if (!value(text)) return std::nullopt;
      if (text.empty()) {
        error = "--data-dir attend un dossier";
        return std::nullopt;
      }
      options.dataDirectory = text;
    } else {
      error = "option inconnue : " + argument;
      return std::nullopt;
    }
  }
  // Verbs have already returned, so this concerns --version and --help alone. It has to wait for
  // the end of the loop, since the extra argument may come before or after: "--serve --help" and
  // "--help --version" both fail.
  if (options.action != Options::Action::Run && arguments.size() > 1) {
    error = "--version et --help ne prennent aucun autre argument";
    return std::nullopt;
  }
  return options;
}

std::string versionText() { return std::string(kProductName) + " " + kProductVersion + "\n"; }

// Port 0 as the default and the verbs' names are written out here by hand, so a change to Options
// or parseOptions needs the same change in this text.
std::string helpText() {
  return std::string(kProductName) + " " + kProductVersion + " — " + kDescription + "\n" +
         "Identifiant\u00a0: " + kIdentifier +
         "\n\n"
         "Utilisation\u00a0:\n"
         "  calepa [--data-dir DOSSIER] [FICHIER]   ouvre la fenêtre (le mode navigateur sans "
         "écran)\n"
         "                                          et, s’il est donné, le fichier\n"
         "  calepa --serve [--port N] [--data-dir DOSSIER] [FICHIER]\n"
         "                                          sert la page sur 127.0.0.1 et affiche son "
         "adresse\n"
         "  calepa check FICHIER                    vérifie un fichier Calepa\n"
         "  calepa normalise FICHIER [-o SORTIE]    écrit sa forme canonique\n"
         "  calepa --version | --help\n"
         "\n"
         "Options\u00a0:\n"
         "  --serve             mode navigateur, sans fenêtre\u00a0: ouvrez l’adresse affichée\n"
         "                      dans un navigateur\n"
         "  --port N            port du mode navigateur (0, par défaut, en choisit un libre)\n"
         "  --data-dir DOSSIER  où Calepa garde ses données (par défaut\u00a0:\n"
         "                      $XDG_DATA_HOME/calepa ou ~/.local/share/calepa)\n";
}

}  // namespace calepa
