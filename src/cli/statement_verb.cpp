// `calepa statement FICHIER`: what the readers find in a bank's file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "cli/commands.h"
#include "core/json.h"
#include "features/statements/statement.h"

namespace calepa {

int runStatement(const std::string& path, std::ostream& out, std::ostream& err) {
  std::error_code error;
  // The error_code overload reports a path whose size cannot be had without throwing, and size
  // means something only once error has been tested.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) {
    err << "calepa: " << path << ": " << error.message() << '\n';
    return 2;
  }
  StatementReading reading;
  // Testing the size before opening keeps an oversized file out of memory. The refusal is stored
  // in the reading, so it leaves by the same message and exit code as one from readStatement.
  if (size > kMaxStatementBytes) {
    reading.error = StatementError::TooLarge;
  } else {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file) {
      err << "calepa: " << path << ": " << std::generic_category().message(errno) << '\n';
      return 2;
    }
    reading = readStatement(bytes.str());
  }
  if (!reading.ok()) {
    err << reading.message() << '\n';
    return 2;
  }
  std::string text;
  writeJson(text, statementReadingJson(reading));
  out << text << '\n';
  return 0;
}

}  // namespace calepa
