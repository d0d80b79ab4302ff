// The desktop entry and the MIME type installed beside the program agree with
// its identity and with each other.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/identity.h"

namespace calepa {
namespace {

// A file that cannot be opened gives an empty string rather than an error, so callers see a
// missing file as missing text.
std::string readPackagingFile(const std::string& name) {
  std::ifstream in(std::string(CALEPA_TEST_DATA) + "/../../packaging/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Packaging, DesktopEntryShowsTheIdentityAndOpensCalepaFiles) {
  // The file name is built from the identifier, so changing the identifier without renaming the
  // file fails at the next check.
  const std::string entry = readPackagingFile(std::string(kIdentifier) + ".desktop");
  ASSERT_FALSE(entry.empty());
  for (const std::string& line : {
           std::string("[Desktop Entry]"),
           std::string("Type=Application"),
           std::string("Name=") + kProductName,
           std::string("Comment=") + kDescription,
           std::string("Icon=") + kIdentifier,
           std::string("StartupWMClass=") + kIdentifier,
           std::string("MimeType=application/x-calepa;"),
           std::string("Exec=calepa %f"),
       }) {
    // The added line feed makes the value end where expected: "Exec=calepa %f" followed by more
    // arguments would not match.
    EXPECT_NE(entry.find(line + "\n"), std::string::npos) << line;
  }
}

// The type name here must stay the one in the desktop entry's MimeType line, which is what ties
// *.calepa files to the program.
TEST(Packaging, MimeTypeMatchesCalepaFiles) {
  const std::string mime = readPackagingFile(std::string(kIdentifier) + ".xml");
  EXPECT_NE(mime.find("<mime-type type=\"application/x-calepa\">"), std::string::npos);
  EXPECT_NE(mime.find("<glob pattern=\"*.calepa\"/>"), std::string::npos);
  EXPECT_NE(mime.find("<sub-class-of type=\"application/json\"/>"), std::string::npos);
}

}  // namespace
}  // namespace calepa
