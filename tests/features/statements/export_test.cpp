/*
 * Exports three operations of the account "courant" and checks the result in two ways. The first
 * test compares the CSV output byte for byte. The second takes CSV, QIF and OFX output through
 * readStatement and importStatement into the account "vide", then compares the copies with the
 * originals. Both pass the running balances in by hand, because the exporter receives them next to
 * the rows.
 */
#include "features/statements/export.h"

#include <gtest/gtest.h>

#include "features/statements/matching.h"
#include "features/statements/statement.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

Json labelled(Json json, std::string_view label) {
  return withMemberInOrder(json, "label", Json(label), kOperationMemberOrder);
}

AppData exported() {
  DocumentParts parts = threeAccounts();
  parts.accounts.push_back(account("vide", "Vide", "checking"));
  parts.operations = {
      labelled(operation("o1", "courant", "2025-01-03", "expense", Cents{4250},
                         {{"categoryId", Json("courses")}, {"checked", Json(true)}}),
               "Café; \"chez Léon\""),
      labelled(operation("o2", "courant", "2025-01-13", "income", Cents{123456}),
               "Salaire & prime"),
      labelled(operation("o3", "courant", "2025-02-28", "expense", Cents{5}), "Frais <carte>"),
  };
  return document(parts);
}

// The rows borrow their pointers from data, so the AppData must outlive the returned vector.
std::vector<const Operation*> rowsOf(const AppData& data) {
  std::vector<const Operation*> rows;
  for (const auto& operation : data.operations) rows.push_back(operation.get());
  return rows;
}

TEST(ExportOperations, WritesTheSpreadsheetForm) {
  const AppData data = exported();
  // One balance for each row, in row order: -4250, then -4250 + 123456 = 119206, then 119206 - 5 =
  // 119201.
  const std::string csv =
      exportOperations(ExportFormat::Csv, *data.accounts[0], rowsOf(data),
                       {Cents{-4250}, Cents{119206}, Cents{119201}}, data.categories);
  // Only the label holding a separator and quotes is quoted, with its inner quotes doubled. An
  // absent category leaves an empty field, and 5 cents of expense keep their zeros as -0,05.
  EXPECT_EQ(csv,
            "\xEF\xBB\xBF"
            "Date;Libellé;Catégorie;Montant;Pointée;Solde\r\n"
            "03/01/2025;\"Café; \"\"chez Léon\"\"\";Courses;-42,50;oui;-42,50\r\n"
            "13/01/2025;Salaire & prime;;1234,56;non;1192,06\r\n"
            "28/02/2025;Frais <carte>;;-0,05;non;1192,01\r\n");
}

TEST(ExportOperations, ReadsBackAsTheSameDatesLabelsAndAmounts) {
  const AppData data = exported();
  for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Qif, ExportFormat::Ofx}) {
    const std::string bytes =
        exportOperations(format, *data.accounts[0], rowsOf(data),
                         {Cents{-4250}, Cents{119206}, Cents{119201}}, data.categories);
    // No format is passed, so the reader has to recognise each one from the bytes alone.
    const StatementReading reading = readStatement(bytes);
    ASSERT_TRUE(reading.ok()) << exportExtension(format) << ": " << reading.message();
    ASSERT_EQ(reading.statements.size(), 1u);
    StatementImport request;
    request.accountId = "vide";
    for (const StatementLine& line : reading.statements[0].lines) {
      request.lines.push_back({line, true, std::nullopt});
    }
    Changes changes;
    const std::optional<ImportOutcome> imported = importStatement(data, request, changes.context);
    ASSERT_TRUE(imported.has_value());
    ASSERT_EQ(imported->created, 3) << exportExtension(format);
    for (std::size_t i = 0; i < 3; ++i) {
      const Operation& original = *data.operations[i];
      // Imported operations come after the three already in the document, so copy i sits at index
      // 3 + i.
      const Operation& copy = *imported->document.operations[3 + i];
      EXPECT_EQ(copy.accountId, "vide");
      EXPECT_EQ(copy.date, original.date) << exportExtension(format);
      EXPECT_EQ(copy.label, original.label) << exportExtension(format);
      // The stored amount has no sign; the direction lives in the type, so both must survive the
      // round trip.
      EXPECT_EQ(copy.type, original.type) << exportExtension(format);
      EXPECT_EQ(copy.amount, original.amount) << exportExtension(format);
    }
  }
}

}  // namespace
}  // namespace calepa
