/*
 * Works out which format a bank's file is in, hands it to that format's reader, and turns the
 * result into JSON. The path starts at readStatement, which refuses oversized input, looks for
 * markers near the start of the text, calls one reader and then limits the number of lines.
 * statementReadingJson then renders either the statements or just the error message. The remaining
 * public functions turn bytes into UTF-8 and parse amounts and dates; they return an empty
 * optional for text they cannot read, so a caller must handle that case. Nothing is shared between
 * calls: each result depends on the arguments alone.
 */
#include "features/statements/statement.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

#include "core/dates.h"
#include "core/texts.h"

namespace calepa {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // The casts matter: std::tolower is undefined for a negative value other than EOF, and bytes
    // above 0x7F are negative where char is signed.
    if (std::tolower(static_cast<unsigned char>(text[i])) !=
        std::tolower(static_cast<unsigned char>(prefix[i]))) {
      return false;
    }
  }
  return true;
}

// Tries the prefix test at each position, so the cost grows with both lengths. readStatement
// therefore passes only the head of the file, not the whole of it.
bool containsNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (startsWithNoCase(text.substr(i), needle)) return true;
  }
  return false;
}

std::string_view withoutBom(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

std::string_view trimmedAscii(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

// Tells UTF-8 from single-byte text by its structure: each lead byte must be followed by the right
// number of continuation bytes. In Windows-1252 "é" is 0xE9, which here announces two continuation
// bytes, so a following space or plain letter makes the test fail. Empty and pure ASCII input
// pass.
bool isValidUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    std::size_t extra = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and lead bytes above 0xF4 would exceed
    // U+10FFFF, so these fall through to the refusal along with stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // A sequence cut short by the end of the input is refused here, before the loop below could
    // read past the end.
    if (i + extra >= bytes.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Does not report failure: an unknown charset name falls back to windows-1252, and any later error
// returns the bytes as they came. A caller thus cannot assume that the result is valid UTF-8.
std::string convertToUtf8(std::string_view bytes, const char* charset) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(charset, &status);
  if (U_FAILURE(status)) {
    // ICU functions do nothing when given a status that already holds a failure, so it must be
    // reset before the second attempt.
    status = U_ZERO_ERROR;
    converter = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status)) return std::string(bytes);
  }
  std::unique_ptr<UConverter, decltype(&ucnv_close)> owned(converter, ucnv_close);
  UConverter* utf8 = ucnv_open("UTF-8", &status);
  std::unique_ptr<UConverter, decltype(&ucnv_close)> ownedUtf8(utf8, ucnv_close);
  if (U_FAILURE(status)) return std::string(bytes);
  // One byte of a single-byte charset gives at most three bytes of UTF-8 (0x80 in windows-1252 is
  // the euro sign, E2 82 AC), and a two-byte UTF-16 unit gives no more than three either. A
  // charset that needed more room would end in an overflow status and return the input unchanged.
  std::string out(bytes.size() * 3 + 4, '\0');
  char* target = out.data();
  const char* source = bytes.data();
  ucnv_convertEx(utf8, converter, &target, out.data() + out.size(), &source,
                 bytes.data() + bytes.size(), nullptr, nullptr, nullptr, nullptr, true, true,
                 &status);
  if (U_FAILURE(status)) return std::string(bytes);
  // ICU leaves target just after the last byte written, so this cuts off the unused zero bytes.
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

}  // namespace

std::string_view statementFormatName(StatementFormat format) {
  switch (format) {
    case StatementFormat::Ofx:
      return "OFX";
    case StatementFormat::Qif:
      return "QIF";
    case StatementFormat::Csv:
      return "CSV";
    case StatementFormat::Camt053:
      return "CAMT.053";
  }
  // Reached only by a value outside the enumerators. With no default case in the switch, compilers
  // can warn when a new format is added without a name.
  return "CSV";
}

std::string StatementReading::message() const {
  switch (error) {
    case StatementError::None:
      return {};
    case StatementError::NotStatement:
      return translate("statements.notStatement");
    case StatementError::Currency:
      return translate("statements.currency", {{"currency", detail}});
    case StatementError::TooLarge:
      return translate("statements.tooLarge");
    case StatementError::TooManyLines:
      return translate("statements.tooManyLines");
  }
  return {};
}

std::string statementTextAsUtf8(std::string_view bytes, std::string_view charset) {
  bytes = withoutBom(bytes);
  // Valid UTF-8 wins over whatever charset the caller names, so a file with a wrong header is not
  // converted twice.
  if (isValidUtf8(bytes)) return std::string(bytes);
  // A file that says it is UTF-8 but is not is read as the others are.
  std::string named(charset);
  for (char& c : named) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!named.empty() && named != "UTF-8" && named != "UTF8") {
    // A string_view need not end in a null byte, hence the copy before c_str(). The name is passed
    // as given; the upper-case copy serves the comparison only.
    return convertToUtf8(bytes, std::string(charset).c_str());
  }
  // Files of French banks that are not UTF-8 are Windows-1252 or
  // ISO-8859-15, unless the detector is sure of another charset (UTF-16, say).
  // The bytes 0x80 to 0x9F, control characters in ISO-8859, are letters only
  // in 1252; without them 0xA4 is more likely the euro sign of ISO-8859-15
  // than the currency sign of 1252.
  const bool hasC1 = std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 && u <= 0x9F;
  });
  std::string chosen = hasC1 ? "windows-1252" : "ISO-8859-15";
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_SUCCESS(status)) {
    std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> owned(detector, ucsdet_close);
    // Detection looks at no more than the first 1,048,576 bytes, which bounds its cost on large
    // files and keeps the length within int32_t.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(bytes.size(), 1u << 20));
    ucsdet_setText(detector, bytes.data(), length, &status);
    const UCharsetMatch* match = ucsdet_detect(detector, &status);
    if (U_SUCCESS(status) && match != nullptr && ucsdet_getConfidence(match, &status) >= 60) {
      const std::string_view name = ucsdet_getName(match, &status);
      // Only a UTF-16 answer replaces the choice made above; any other answer is ignored, however
      // confident. The name is copied because it must outlive the detector, which is closed at the
      // end of this block.
      if (U_SUCCESS(status) && name.starts_with("UTF-16")) chosen = std::string(name);
    }
  }
  return convertToUtf8(bytes, chosen.c_str());
}

// Works in stages: sign from brackets, removal of spacing and currency, sign from either end,
// choice of the decimal mark, then digits. "(1.234,50)" becomes negative with body "1.234,50"; the
// comma comes last and is decimal, the point is dropped, and whole "1234" with fraction "50" gives
// -123450 cents. Zero is returned as a value, not as nothing, so callers that refuse zero amounts
// must test for it.
std::optional<Cents> parseStatementAmount(std::string_view text) {
  bool negative = false;
  bool sawSign = false;
  std::string_view rest = trimmedAscii(text);
  if (rest.starts_with('(') && rest.ends_with(')')) {
    negative = true;
    sawSign = true;
    rest = trimmedAscii(rest.substr(1, rest.size() - 2));
  }
  // Cleans the separators away, keeping digits, the signs and the marks.
  std::string cleaned;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == ' ' || c == '\t' || c == '\'') continue;
    // The special characters are matched as UTF-8 sequences, so the text must already have been
    // converted. Each match advances i by the sequence length less one, since the loop adds the
    // last step.
    if (rest.substr(i).starts_with("\xC2\xA0")) {  // no-break space
      ++i;
      continue;
    }
    if (rest.substr(i).starts_with("\xE2\x80\xAF")) {  // narrow no-break space
      i += 2;
      continue;
    }
    if (rest.substr(i).starts_with("\xE2\x82\xAC")) {  // euro sign
      i += 2;
      continue;
    }
    if (rest.substr(i).starts_with("\xE2\x88\x92")) {  // minus sign
      cleaned += '-';
      i += 2;
      continue;
    }
    cleaned += c;
  }
  // Runs after spaces are gone and before the sign is sought, so both "12,50 EUR" and "12,50- EUR"
  // are read. A leading "EUR" stays and fails the digit test later.
  if (cleaned.size() >= 3 &&
      startsWithNoCase(std::string_view(cleaned).substr(cleaned.size() - 3), "EUR")) {
    cleaned.resize(cleaned.size() - 3);
  }
  std::string_view body = cleaned;
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
    // Brackets already mean negative, so "(-5)" is refused rather than guessed at.
    if (sawSign) return std::nullopt;
    negative = body.front() == '-';
    sawSign = true;
    body.remove_prefix(1);
  } else if (!body.empty() && (body.back() == '-' || body.back() == '+')) {
    if (sawSign) return std::nullopt;
    negative = body.back() == '-';
    body.remove_suffix(1);
  }
  if (body.empty()) return std::nullopt;
  // The last separator is the decimal one when both are written; with only
  // one kind, a comma is decimal, and so is a lone point.
  const std::size_t lastComma = body.rfind(',');
  const std::size_t lastPoint = body.rfind('.');
  std::size_t decimal = std::string_view::npos;
  char thousands = 0;
  if (lastComma != std::string_view::npos && lastPoint != std::string_view::npos) {
    decimal = std::max(lastComma, lastPoint);
    thousands = decimal == lastComma ? '.' : ',';
  } else if (lastComma != std::string_view::npos) {
    // Two commas and no point, as in "1,234,567", give nothing, whereas repeated points are taken
    // as thousands marks.
    if (body.find(',') != lastComma) return std::nullopt;
    decimal = lastComma;
  } else if (lastPoint != std::string_view::npos) {
    if (body.find('.') != lastPoint) {
      thousands = '.';  // 1.234.567
    } else {
      // A lone point followed by three digits is still decimal: "1.234" has fraction "234", which
      // is refused below for having more than two decimals.
      decimal = lastPoint;
    }
  }
  std::string whole;
  std::string fraction;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (i == decimal) continue;
    if (c == thousands && (decimal == std::string_view::npos || i < decimal)) continue;
    // Also catches an earlier copy of the decimal mark: in "1,2.3,4" the last comma is decimal, so
    // the first is neither digit nor thousands mark.
    if (c < '0' || c > '9') return std::nullopt;
    (decimal != std::string_view::npos && i > decimal ? fraction : whole) += c;
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  while (fraction.size() > 2 && fraction.back() == '0') fraction.pop_back();
  // Trailing zeros beyond two places are gone by now, so "12,500" passes as "50" while "12,345" is
  // refused.
  if (fraction.size() > 2) return std::nullopt;
  while (fraction.size() < 2) fraction += '0';
  while (whole.size() > 1 && whole.front() == '0') whole.erase(0, 1);
  // Fifteen digits, counted after leading zeros are removed, become at most seventeen once
  // multiplied by 100, well within std::int64_t.
  if (whole.size() > 15) return std::nullopt;
  std::int64_t cents = 0;
  for (const char c : whole) cents = cents * 10 + (c - '0');
  cents = cents * 100 + (fraction[0] - '0') * 10 + (fraction[1] - '0');
  return Cents(negative ? -cents : cents);
}

std::optional<std::string> parseDayFirstDate(std::string_view text) {
  text = trimmedAscii(text);
  if (text.size() >= 10 && text[4] == '-' && text[7] == '-') {
    // Only the first ten characters count in this form, so a time after the date is ignored.
    if (parseIsoDate(text.substr(0, 10))) return std::string(text.substr(0, 10));
    return std::nullopt;
  }
  std::array<int, 3> parts{};
  std::array<int, 3> widths{};
  std::size_t part = 0;
  std::size_t i = 0;
  char separator = 0;
  for (; i < text.size() && part < 3; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      // Four digits at most per part, which also keeps the int from overflowing.
      if (widths[part] >= 4) return std::nullopt;
      parts[part] = parts[part] * 10 + (c - '0');
      ++widths[part];
    } else if ((c == '/' || c == '.' || c == '-') && part < 2 && widths[part] > 0 &&
               (separator == 0 || separator == c)) {
      separator = c;
      ++part;
    } else if (c == ' ' && part == 2) {
      break;  // a time after the date
    } else {
      return std::nullopt;
    }
  }
  if (part != 2 || widths[2] == 0 || widths[0] > 2 || widths[1] > 2) return std::nullopt;
  int year = parts[2];
  if (widths[2] == 2) {
    // Two-digit years pivot at 70: 69 becomes 2069 and 70 becomes 1970.
    year += year < 70 ? 2000 : 1900;
  } else if (widths[2] != 4) {
    return std::nullopt;
  }
  const LocalDay day{year, parts[1], parts[0]};
  const std::string iso = toIsoDate(day);
  // Nothing above checks the ranges of day and month, so a text such as "31/02/2024" gets this
  // far; parsing the ISO form back decides.
  if (!parseIsoDate(iso)) return std::nullopt;
  return iso;
}

// The order of the tests matters. OFX comes before XML because OFX 2 files are XML too and may
// open with "<?xml". CSV has no marker and is the fallback, so empty or unrecognised input also
// ends up in readCsv.
StatementReading readStatement(std::string_view bytes, const StatementOptions& options) {
  StatementReading reading;
  if (bytes.size() > kMaxStatementBytes) {
    reading.error = StatementError::TooLarge;
    return reading;
  }
  const std::string_view text = withoutBom(bytes);
  const std::string_view head = text.substr(0, 4096);
  // Blank lines before the content are common in files made by web pages.
  const std::string_view content = trimmedAscii(text);
  const std::string_view firstLine = trimmedAscii(content.substr(0, content.find('\n')));
  if (containsNoCase(head, "OFXHEADER") || containsNoCase(head, "<OFX>")) {
    reading = readOfx(bytes);
  } else if (containsNoCase(head, "<?xml") || containsNoCase(head, "<Document")) {
    // XML allows nothing before its declaration: the reader gets the content,
    // and its line numbers are given back in the file's count.
    reading = readCamt053(content);
    const auto skipped = static_cast<int>(
        std::count(text.begin(), text.begin() + (content.data() - text.data()), '\n'));
    for (BankStatement& statement : reading.statements) {
      for (StatementLine& line : statement.lines) line.number += skipped;
      for (IgnoredLine& line : statement.ignored) line.number += skipped;
    }
  } else if (startsWithNoCase(firstLine, "!Type:") || startsWithNoCase(firstLine, "!Account") ||
             startsWithNoCase(firstLine, "!Option")) {
    reading = readQif(bytes, options);
  } else {
    reading = readCsv(bytes, options);
  }
  if (reading.ok()) {
    std::size_t count = 0;
    for (const BankStatement& statement : reading.statements) {
      // Ignored lines count towards the limit as well, since they too are kept and printed.
      count += statement.lines.size() + statement.ignored.size();
    }
    if (count > kMaxStatementLines) {
      // A fresh reading drops the statements already built and keeps only the error and the
      // format.
      StatementReading refused;
      refused.error = StatementError::TooManyLines;
      refused.format = reading.format;
      return refused;
    }
  }
  return reading;
}

Json statementReadingJson(const StatementReading& reading) {
  // A failed reading gives an object with "error" alone; a successful one has no such key, so its
  // presence tells the two apart.
  if (!reading.ok()) {
    return Json(JsonObject{{"error", reading.message()}});
  }
  JsonArray statements;
  for (const BankStatement& statement : reading.statements) {
    JsonArray lines;
    for (const StatementLine& line : statement.lines) {
      JsonObject object{{"number", line.number},
                        {"date", line.date},
                        {"label", line.label},
                        {"amount", line.amount.value()}};
      // Empty optional texts are left out instead of being written as empty strings, so a consumer
      // must expect these keys to be missing.
      if (!line.reference.empty()) object.emplace_back("reference", line.reference);
      if (!line.memo.empty()) object.emplace_back("memo", line.memo);
      if (!line.category.empty()) object.emplace_back("category", line.category);
      lines.push_back(Json(std::move(object)));
    }
    JsonArray ignored;
    for (const IgnoredLine& line : statement.ignored) {
      ignored.push_back(Json(JsonObject{{"number", line.number}, {"reason", line.reason}}));
    }
    JsonObject object{{"account", statement.account}};
    // Tests whether a balance was given, not its value, so a closing balance of zero is still
    // written.
    if (statement.closingBalance) {
      object.emplace_back("closingBalance", statement.closingBalance->value());
    }
    if (!statement.closingDate.empty()) object.emplace_back("closingDate", statement.closingDate);
    object.emplace_back("lines", Json(std::move(lines)));
    object.emplace_back("ignored", Json(std::move(ignored)));
    statements.push_back(Json(std::move(object)));
  }
  JsonObject result{{"format", std::string(statementFormatName(reading.format))}};
  if (reading.dateOrderAmbiguous) result.emplace_back("dateOrderAmbiguous", true);
  if (reading.needsMapping) {
    JsonArray columns;
    for (const std::string& column : reading.columns) columns.push_back(Json(column));
    result.emplace_back("needsMapping", true);
    result.emplace_back("columns", Json(std::move(columns)));
  }
  result.emplace_back("statements", Json(std::move(statements)));
  return Json(std::move(result));
}

}  // namespace calepa
