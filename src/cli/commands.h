#pragma once

// The command-line verbs, shared by every entry point of the program: the
// temporary main of src/app and the desktop host's main both call them.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace calepa {

inline constexpr std::string_view kVersionText = "Calepa 0.2.0";

// `calepa check FILE`: prints a one-line French summary of the document to
// `out` and gives 0; "ce n’est pas un fichier Calepa valide" on `err` and 1 for
// a file that is not a document; the system’s reason, in French, on `err` and 2
// when the file cannot be read.
int runCheck(const std::string& path, std::ostream& out, std::ostream& err);

// `calepa normalise FILE [-o OUT]`: writes the canonical text of the loaded
// document to `out`, or to `outPath` so that the file is never seen half
// written (a temporary file in the same folder, synced, renamed over the
// target, then the folder synced; an existing target keeps its permissions).
// Exit codes as runCheck; a failed write also gives 2 and leaves the target
// as it was.
int runNormalise(const std::string& path, const std::optional<std::string>& outPath,
                 std::ostream& out, std::ostream& err);

// `calepa statement FILE`: prints what was read from a bank's file as JSON
// and gives 0; the French reason on `err` and 2 for a file that is not a
// statement (or one refused: another currency, too large), or that cannot be
// read.
int runStatement(const std::string& path, std::ostream& out, std::ostream& err);

// The whole command line without the program name: "check FILE",
// "normalise FILE [-o OUT]", "--help", "--version". Any other usage prints the
// usage on `err` and gives 2.
int runCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace calepa
