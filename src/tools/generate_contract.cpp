// Writes the generated contract files under the source folder given as the
// one argument (scripts/generate-contract).

#include <filesystem>
#include <fstream>
#include <iostream>

#include "features/commands/contract.h"

// Exits with 2 for wrong usage, 1 when a file could not be written and 0 when both were.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: calepa_generate_contract SOURCE_FOLDER\n";
    return 2;
  }
  const std::filesystem::path root(argv[1]);
  const auto write = [&root](const char* file, const std::string& text) {
    const std::filesystem::path path = root / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so the test after it also sees a write that fails only
    // then.
    out.close();
    if (!out) {
      std::cerr << "calepa_generate_contract: " << path << " could not be written\n";
      return false;
    }
    std::cout << "wrote " << file << "\n";
    return true;
  };
  // The && stops at the first failure: the docs file is not attempted when the types file could
  // not be written.
  const bool ok = write(calepa::kCommandTypesFile, calepa::commandTypesTypeScript()) &&
                  write(calepa::kCommandDocsFile, calepa::commandDocsMarkdown());
  return ok ? 0 : 1;
}
