// The generated contract files are the ones committed (the test command fails
// until scripts/generate-contract has rewritten them), and every descriptor
// is one the page can rely on: one name each, its labels in the catalogue.

#include "features/commands/contract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "core/texts.h"
#include "features/commands/command.h"

namespace calepa {
namespace {

// Reads in binary, so the comparison covers each byte, line ends included. The path climbs two
// directories from the test data directory before the file name is added. A file that cannot be
// opened gives an empty string, so a missing file shows up as a failed comparison and not as an
// exception.
std::string committed(const char* file) {
  const std::filesystem::path path = std::filesystem::path(CALEPA_TEST_DATA) / ".." / ".." / file;
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CommandContract, CommittedFilesAreWhatTheDescriptorsWrite) {
  // EXPECT and not ASSERT: when the first file is stale the second is still compared, and one run
  // reports both.
  EXPECT_EQ(committed(kCommandTypesFile), commandTypesTypeScript())
      << kCommandTypesFile << " is not what the descriptors write: run scripts/generate-contract";
  EXPECT_EQ(committed(kCommandDocsFile), commandDocsMarkdown())
      << kCommandDocsFile << " is not what the descriptors write: run scripts/generate-contract";
}

TEST(CommandContract, EachCommandHasOneNameAndCatalogueLabels) {
  std::set<std::string> names;
  for (const CommandFacts& command : commandFacts()) {
    // insert gives false in its second member when the name is already in the set, which is how a
    // duplicate is found. The set is kept for the check of the page's commands below.
    EXPECT_TRUE(names.insert(std::string(command.name)).second) << command.name;
    EXPECT_FALSE(command.summary.empty()) << command.name;
    // A new set for each command: two commands may both have a field "id", but one command may not
    // have it twice.
    std::set<std::string> fields;
    for (const auto& field : command.fields) {
      EXPECT_TRUE(fields.insert(std::string(field.name)).second)
          << command.name << "." << field.name;
      EXPECT_FALSE(field.type.empty()) << command.name << "." << field.name;
    }
    for (const std::string_view label : command.labels) {
      // Labels are stored without their prefix: a label "x" is looked up as "history.x". A
      // translation equal to its own key is taken to mean that the catalogue has no entry for it.
      const std::string key = "history." + std::string(label);
      EXPECT_NE(translate(key), key) << command.name << ": " << key << " is not in the catalogue";
    }
  }
  // Every command the page sent before the descriptors is still answered.
  for (const char* name : {"saveAccount",
                           "deleteAccount",
                           "setInitialBalance",
                           "addOperation",
                           "upsertOperation",
                           "deleteOperations",
                           "pointOperations",
                           "moveOperations",
                           "addInternalTransfer",
                           "createRecurringOperation",
                           "upsertRecurringOperation",
                           "deleteRecurringOperation",
                           "setRecurringOperationActive",
                           "saveBudget",
                           "deleteBudget",
                           "setBudgetActive",
                           "addPlanToMonth",
                           "newCategory",
                           "upsertCategory",
                           "setCategoryActive",
                           "deleteCategory",
                           "setCeiling",
                           "saveIncome",
                           "deleteIncome",
                           "saveExpense",
                           "deleteExpense",
                           "setAccountWealth",
                           "saveProperty",
                           "deleteProperty"}) {
    // The check goes one way: renaming or removing a listed command fails here, while a new
    // command passes without being added to the list.
    EXPECT_TRUE(names.contains(name)) << name;
  }
}

}  // namespace
}  // namespace calepa
