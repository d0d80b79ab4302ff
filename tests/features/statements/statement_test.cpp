/*
 * Reads bank statements in OFX, QIF, CSV and CAMT.053 form and checks the accounts, lines,
 * balances and errors that come out. Most tests go through readStatement, which recognises the
 * format from the bytes; a few call the amount, date, text or OFX functions directly. Files come
 * from the test data directory or are built in place, and linesOf turns a statement into short
 * texts that the tables compare. Where the reader cannot decide alone, on date order or CSV
 * columns, the tests read the same bytes a second time with the answer given as options.
 */
#include "features/statements/statement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace calepa {
namespace {

// Binary mode keeps line endings and non-UTF-8 bytes as they are on disk, which the encoding and
// CRLF cases depend on. A file that does not open gives an empty string, so a wrong name shows up
// as a reading error in the caller.
std::string fixture(const std::string& name) {
  std::ifstream file(std::string(CALEPA_TEST_DATA) + "/statements/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// One line as the tables below compare it.
std::string lineText(const StatementLine& line) {
  // The amount is in signed cents, and empty parts are left out: a line with a reference and a
  // memo reads "2025-01-03 Café de la Gare -4250 #A0001 (CB 02/01)".
  std::string text = line.date + " " + line.label + " " + std::to_string(line.amount.value());
  if (!line.reference.empty()) text += " #" + line.reference;
  if (!line.memo.empty()) text += " (" + line.memo + ")";
  if (!line.category.empty()) text += " [" + line.category + "]";
  return text;
}

// Ignored lines come after all the read ones, wherever they stood in the file, so expected lists
// must put them last.
std::vector<std::string> linesOf(const BankStatement& statement) {
  std::vector<std::string> texts;
  for (const StatementLine& line : statement.lines) texts.push_back(lineText(line));
  for (const IgnoredLine& line : statement.ignored) {
    texts.push_back("ignored " + std::to_string(line.number) + ": " + line.reason);
  }
  return texts;
}

TEST(StatementAmount, ReadsTheFormsBanksWrite) {
  // With both separators present, the last one marks the decimals: "1.234,56" and "1,234.56" are
  // both 123456 cents. A separator that repeats groups thousands. "12,345" could be either and is
  // refused, while "0,100" can only be a decimal and gives 10 cents. A minus may lead or trail,
  // and parentheses also mean negative. Some literals are split because a hex escape would
  // otherwise swallow the digits that follow it.
  const struct {
    const char* text;
    std::optional<Cents> cents;
  } cases[] = {
      {"1 234,56", Cents{123456}},
      {"1\xC2\xA0"
       "234,56",
       Cents{123456}},
      {"-1\xE2\x80\xAF"
       "234,56 \xE2\x82\xAC",
       Cents{-123456}},
      {"1.234,56", Cents{123456}},
      {"1,234.56", Cents{123456}},
      {"-42.5", Cents{-4250}},
      {"+12", Cents{1200}},
      {"(12,50)", Cents{-1250}},
      {"12,50-", Cents{-1250}},
      {"0,100", Cents{10}},
      {"12 EUR", Cents{1200}},
      {"1.234.567", Cents{123456700}},
      {"12,345", std::nullopt},
      {"1,2,3", std::nullopt},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"--5", std::nullopt},
      {"9999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseStatementAmount(c.text), c.cents) << c.text;
  }
}

TEST(StatementDate, ReadsDayFirstAndIsoDates) {
  // A two-digit year 24 becomes 2024, and single-digit days and months are padded. The date must
  // exist in the calendar, so 31 February gives nothing, and neither does a date without its year.
  const struct {
    const char* text;
    std::optional<std::string> date;
  } cases[] = {
      {"25/12/2024", "2024-12-25"}, {"25/12/24", "2024-12-25"},   {"25.12.2024", "2024-12-25"},
      {"5-1-2025", "2025-01-05"},   {"2024-12-25", "2024-12-25"}, {"31/02/2025", std::nullopt},
      {"2025-13-01", std::nullopt}, {"xx/01/2025", std::nullopt}, {"25/12", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDayFirstDate(c.text), c.date) << c.text;
}

TEST(StatementReaders, ReadTheirFixtures) {
  // Amounts and closing balances are in signed cents, and a file without a balance has no closing
  // value. In bank_1252.csv the read lines add up to the balance stated: -420 + 150000 - 8510 -
  // 8510 - 100000 = 32560. The number after "ignored" is the line of the file where the rejected
  // entry is reported.
  const struct {
    const char* file;
    StatementFormat format;
    std::string account;
    std::vector<std::string> lines;
    std::optional<Cents> closing;
  } cases[] = {
      // Unclosed tags, CHARSET:1252 with "é", a zone after the time, a line
      // without FITID, a date that does not read, two accounts with the same FITID.
      {"ofx1_sgml_1252.ofx",
       StatementFormat::Ofx,
       "30004 00012345678",
       {"2025-01-03 Café de la Gare -4250 #A0001 (CB 02/01)",
        "2025-01-05 VIR SALAIRE & PRIMES 150000", "ignored 42: date illisible"},
       Cents{145750}},
      {"ofx2.ofx",
       StatementFormat::Ofx,
       "10278 FR7610278000010001234567890",
       {"2025-03-02 Boulangerie Lefèvre -1234 #X1", "2025-03-02 Boulangerie Lefèvre -1234 #X2"},
       Cents{-2468}},
      // Splits summed, dates with a space and an apostrophe, points for day first.
      {"splits.qif",
       StatementFormat::Qif,
       "Compte joint",
       {"2004-12-25 Grand Magasin -123456 (Cadeaux) [Cadeaux]",
        "2005-05-01 Pharmacie -3000 [Santé:Pharmacie]", "2005-01-13 Épicerie -1000 [Alimentation]",
        "ignored 27: date illisible"},
       std::nullopt},
      // Account lines before the table, debit and credit columns, quoted
      // separators and quotes, CRLF, Windows-1252, a balance after the table.
      {"bank_1252.csv",
       StatementFormat::Csv,
       "FR76 3000 4000 0100 0123 4567 890",
       {"2025-01-02 CB CAFE; LA GARE -420", "2025-01-03 VIR SALAIRE 150000",
        "2025-01-03 Prélèvement \"EDF\" -8510", "2025-01-04 Prélèvement EDF -8510",
        "2025-01-06 Loyer -100000", "ignored 9: date illisible"},
       Cents{32560}},
      // The account number inside the heading cell, the same line twice,
      // a closing balance on its own line.
      {"number_in_heading.csv",
       StatementFormat::Csv,
       "00012345678",
       {"2025-01-05 PRLV \"EDF; GAZ\" -123456", "2025-01-06 VIR SALAIRE 150000",
        "2025-01-06 VIR SALAIRE 150000"},
       Cents{176544}},
      {"signed_bom.csv",
       StatementFormat::Csv,
       "",
       {"2025-03-01 Essence -4500", "2025-03-02 Remboursement 1230"},
       std::nullopt},
      {"camt053.xml",
       StatementFormat::Camt053,
       "FR7630004000010001234567890",
       {"2025-01-04 Électricité de France -4220 #REF-001 (Facture 12345)",
        "2025-01-10 VIREMENT SALAIRE 100000 #REF-002", "ignored 22: opération en attente"},
       Cents{105780}},
      // Only structured remittance, a booking time with its zone, a pending
      // status under its code, a debit closing balance.
      {"camt053_structured.xml",
       StatementFormat::Camt053,
       "FR7630004000010001234567890",
       {"2025-03-06 RF18539007547034 50000 #REF-801", "2025-03-07 Cotisation club -1200 #REF-802",
        "ignored 21: opération en attente"},
       Cents{-25000}},
  };
  for (const auto& c : cases) {
    const StatementReading reading = readStatement(fixture(c.file));
    ASSERT_TRUE(reading.ok()) << c.file << ": " << reading.message();
    EXPECT_EQ(reading.format, c.format) << c.file;
    // Stops the test before the first statement is accessed, as an empty list would make the index
    // invalid.
    ASSERT_FALSE(reading.statements.empty()) << c.file;
    EXPECT_EQ(reading.statements[0].account, c.account) << c.file;
    EXPECT_EQ(linesOf(reading.statements[0]), c.lines) << c.file;
    EXPECT_EQ(reading.statements[0].closingBalance, c.closing) << c.file;
  }
}

// Both accounts use the reference A0001, so a reader that dropped repeated references across the
// whole file would lose the transfer of the second account.
TEST(StatementReaders, KeepEachAccountOfAnOfxFileApart) {
  const StatementReading reading = readStatement(fixture("ofx1_sgml_1252.ofx"));
  ASSERT_EQ(reading.statements.size(), 2u);
  EXPECT_EQ(reading.statements[1].account, "30004 00087654321");
  EXPECT_EQ(linesOf(reading.statements[1]),
            std::vector<std::string>{"2025-01-10 VIREMENT EPARGNE 20000 #A0001"});
}

TEST(StatementReaders, KeepEachAccountOfAQifFileApart) {
  // The list of accounts first, then each account's section after its own header.
  const StatementReading reading = readStatement(fixture("two_accounts.qif"));
  ASSERT_TRUE(reading.ok());
  // The account name goes in front of each line, so a line filed under the wrong account changes
  // the text. A statement without lines would add nothing here.
  std::vector<std::string> read;
  for (const BankStatement& statement : reading.statements) {
    for (const std::string& line : linesOf(statement))
      read.push_back(statement.account + ": " + line);
  }
  EXPECT_EQ(read,
            (std::vector<std::string>{"Courant: 2004-12-25 A -1000", "Livret: 2004-12-25 B 1000"}));
}

TEST(StatementReaders, ReadPastBlankLinesBeforeTheContent) {
  const struct {
    const char* file;
    StatementFormat format;
    std::string lastLine;  // numbered as in the file, blank lines counted
  } cases[] = {
      {"splits.qif", StatementFormat::Qif, "ignored 29: date illisible"},
      {"camt053.xml", StatementFormat::Camt053, "ignored 24: opération en attente"},
      {"ofx2.ofx", StatementFormat::Ofx, "2025-03-02 Boulangerie Lefèvre -1234 #X2"},
  };
  for (const auto& c : cases) {
    const StatementReading reading = readStatement("\r\n \r\n" + fixture(c.file));
    ASSERT_TRUE(reading.ok()) << c.file << ": " << reading.message();
    EXPECT_EQ(reading.format, c.format) << c.file;
    EXPECT_EQ(linesOf(reading.statements[0]).back(), c.lastLine) << c.file;
  }
}

TEST(StatementReaders, RefuseWhatTheyCannotImport) {
  // The user sees these messages, so they are compared in full, including the no-break spaces. The
  // oversized input is nothing but spaces and must still be reported as too large, not as an
  // unrecognised file. In the CHF case the currency comes from a column of the table.
  const struct {
    std::string bytes;
    StatementError error;
    std::string message;
  } cases[] = {
      {fixture("not_a_statement.txt"), StatementError::NotStatement,
       "Ce fichier n’est pas un relevé reconnu (OFX, QIF, CSV ou CAMT.053)."},
      {"", StatementError::NotStatement,
       "Ce fichier n’est pas un relevé reconnu (OFX, QIF, CSV ou CAMT.053)."},
      {"<?xml version=\"1.0\"?><Document><Other/></Document>", StatementError::NotStatement,
       "Ce fichier n’est pas un relevé reconnu (OFX, QIF, CSV ou CAMT.053)."},
      {fixture("ofx_usd.ofx"), StatementError::Currency,
       "Ce relevé est en USD\u00a0: seuls les relevés en euros sont importés."},
      {"Date;Libellé;Montant;Devise\n01/01/2025;Hotel;-10,00;CHF\n", StatementError::Currency,
       "Ce relevé est en CHF\u00a0: seuls les relevés en euros sont importés."},
      {std::string(kMaxStatementBytes + 1, ' '), StatementError::TooLarge,
       "Ce fichier dépasse 50\u00a0Mo\u00a0: il n’est pas importé."},
  };
  for (const auto& c : cases) {
    const StatementReading reading = readStatement(c.bytes);
    // The input is cut to 60 bytes in the failure text, as one of the cases is larger than the
    // size limit.
    EXPECT_EQ(reading.error, c.error) << c.bytes.substr(0, 60);
    EXPECT_EQ(reading.message(), c.message);
  }
  std::string many = "Date;Libellé;Montant\n";
  // The loop includes the limit itself, which gives one line more than allowed.
  for (std::size_t i = 0; i <= kMaxStatementLines; ++i) many += "01/01/2025;X;-1,00\n";
  EXPECT_EQ(readStatement(many).error, StatementError::TooManyLines);
}

TEST(StatementReaders, EndOnBrokenOfxTags) {
  // Each of these once left the reader waiting on itself or reading freed names.
  for (const std::string bytes : {
           "<OFX><STMTRS><STMTTRN>< >1</",
           "<OFX><STMTRS><BANKTRANLIST><STMTTRN><TRNAMT>1",
           "<OFX><STMTRS><STMTTRN></OFX></STMTTRN>",
           "<OFX><STMTRS><STMTTRN><NAME>&#99999999;&#x;&bogus;</NAME>",
       }) {
    const StatementReading reading = readOfx(bytes);
    // Unclosed tags, a missing end and invalid character references must still end in a reading,
    // not in an error.
    EXPECT_TRUE(reading.ok()) << bytes;
  }
}

TEST(QifDates, FollowTheOrderUnderWhichEveryDateReads) {
  // The order is chosen for the whole file. In the first case 25 cannot be a month, so 01/02/2005
  // also reads month first, as 2 January. When both orders read everything, day first wins and the
  // result is marked ambiguous, unless the order was asked for or, as with 04/04/2025, both give
  // the same date.
  const struct {
    std::string dates;
    DateOrder asked;
    std::vector<std::string> read;
    bool ambiguous;
  } cases[] = {
      {"12/25/2004 01/02/2005", DateOrder::Auto, {"2004-12-25", "2005-01-02"}, false},
      {"25/12/2004 01/02/2005", DateOrder::Auto, {"2004-12-25", "2005-02-01"}, false},
      {"03/04/2025 05/06/2025", DateOrder::Auto, {"2025-04-03", "2025-06-05"}, true},
      {"03/04/2025 05/06/2025", DateOrder::MonthFirst, {"2025-03-04", "2025-05-06"}, false},
      {"12/25'04", DateOrder::Auto, {"2004-12-25"}, false},
      {"04/04/2025", DateOrder::Auto, {"2025-04-04"}, false},
  };
  for (const auto& c : cases) {
    std::string qif = "!Type:Bank\n";
    std::istringstream words(c.dates);
    // Each word becomes a full QIF record: date, amount, payee and the "^" that ends it. Splitting
    // on spaces works because none of the dates contains one.
    for (std::string date; words >> date;) qif += "D" + date + "\nT-1.00\nPX\n^\n";
    const StatementReading reading = readStatement(qif, {c.asked, std::nullopt});
    ASSERT_TRUE(reading.ok());
    std::vector<std::string> read;
    for (const StatementLine& line : reading.statements[0].lines) read.push_back(line.date);
    EXPECT_EQ(read, c.read) << c.dates;
    EXPECT_EQ(reading.dateOrderAmbiguous, c.ambiguous) << c.dates;
    // Read again in the order it reports, the file gives the same dates.
    const StatementReading again = readStatement(qif, {reading.dateOrder, std::nullopt});
    // Checked before indexing, so a second reading that loses lines stops here.
    ASSERT_EQ(again.statements[0].lines.size(), read.size());
    EXPECT_EQ(again.statements[0].lines[0].date, read[0]) << c.dates;
  }
}

TEST(CsvColumns, AreAskedWhenTheHeadingsDoNotNameThemThenMapped) {
  const std::string bytes = fixture("unknown_columns.csv");
  const StatementReading asked = readStatement(bytes);
  ASSERT_TRUE(asked.ok());
  EXPECT_TRUE(asked.needsMapping);
  // The file has no headings the reader knows, so the cells of its first row are offered as column
  // names for the user to choose from.
  EXPECT_EQ(asked.columns, (std::vector<std::string>{"01/03/2025", "Marché", "-12,00"}));
  CsvMapping mapping;
  // Column indexes start at zero.
  mapping.date = 0;
  mapping.label = 1;
  mapping.amount = 2;
  const StatementReading mapped = readStatement(bytes, {DateOrder::Auto, mapping});
  ASSERT_TRUE(mapped.ok());
  EXPECT_FALSE(mapped.needsMapping);
  // The first row, shown as column names above, is itself read as an operation once the mapping is
  // given.
  EXPECT_EQ(linesOf(mapped.statements[0]),
            (std::vector<std::string>{"2025-03-01 Marché -1200", "2025-03-02 Boulangerie -340"}));
}

TEST(CsvBalances, AreNoOperations) {
  const StatementReading reading = readStatement(
      "Date;Libellé;Débit;Crédit\n"
      "01/01/2025;Ancien solde;;100,00\n"
      "02/01/2025;Pain;1,20;\n"
      "31/01/2025;SOLDE CREDITEUR;;98,80\n");
  ASSERT_TRUE(reading.ok());
  // linesOf also lists ignored lines, so this shows that the two balance rows are neither imported
  // nor reported as ignored.
  EXPECT_EQ(linesOf(reading.statements[0]), std::vector<std::string>{"2025-01-02 Pain -120"});
  // The last balance row closes the statement, and its credit column makes it positive: 100,00 -
  // 1,20 = 98,80, or 9880 cents.
  EXPECT_EQ(reading.statements[0].closingBalance, Cents{9880});
  EXPECT_EQ(reading.statements[0].closingDate, "2025-01-31");
}

TEST(StatementText, DecodesLatinTextsAsTheDetectorFinds) {
  // The byte order mark is removed. The literal is split after it because "caf" consists of hex
  // digits and would be taken into the last escape.
  EXPECT_EQ(statementTextAsUtf8("\xEF\xBB\xBF"
                                "caf\xC3\xA9"),
            "café");
  EXPECT_EQ(statementTextAsUtf8("caf\xE9 \x80"), "café €");           // Windows-1252
  // The euro sign is 0x80 in Windows-1252 and 0xA4 in ISO-8859-15, so that byte decides between
  // two encodings that share the same "é".
  EXPECT_EQ(statementTextAsUtf8("caf\xE9 \xA4 12"), "café € 12");     // ISO-8859-15
  // The named encoding is not followed blindly: 0xE9 followed by a space is not valid UTF-8, so
  // the text is decoded as if no name had been given.
  EXPECT_EQ(statementTextAsUtf8("caf\xE9 \x80", "UTF-8"), "café €");  // said UTF-8, is not
  EXPECT_EQ(statementTextAsUtf8("caf\xE9", "windows-1252"), "café");
}

}  // namespace
}  // namespace calepa
