#pragma once

// The contract of the document commands, written from their descriptors: the
// page's argument and answer types (ui/src/api/commands.gen.ts) and the
// commands section of the API documentation (docs/api/commands.md). The
// committed files are checked against these texts by the test command;
// scripts/generate-contract rewrites them.

#include <string>

namespace calepa {

inline constexpr const char* kCommandTypesFile = "ui/src/api/commands.gen.ts";
inline constexpr const char* kCommandDocsFile = "docs/api/commands.md";

std::string commandTypesTypeScript();
std::string commandDocsMarkdown();

}  // namespace calepa
