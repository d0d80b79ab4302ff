// The OFX reader: version 1 (SGML, whose elements holding a value are most
// often left unclosed) and version 2 (XML) alike. Elements are read as one
// stream: an element followed by text holds that value and closes itself; one
// followed by another tag opens an aggregate, which its closing tag closes
// together with any aggregate left open inside it.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/texts.h"
#include "features/statements/statement.h"

namespace calepa {
namespace {

// The text keeps its length, which findBody and readOfx rely on: an offset found in the upper-case
// copy points at the same byte in the source text.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The result is a view into the caller's text, so that text must outlive it; a text made of blanks
// alone comes back empty.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

void appendCodePoint(std::string& out, unsigned long code) {
  // Zero, surrogates and values past U+10FFFF have no valid UTF-8 form; they become U+FFFD, so a
  // bad reference in a label cannot put malformed bytes into the document.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    out += "\xEF\xBF\xBD";
  } else if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // Two bytes carry 5 and 6 bits: 0xE9 ("é") gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: 0x20AC ("€") gives E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The value with its character references replaced; an unknown one stays.
std::string decoded(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '&') {
      out += value[i];
      continue;
    }
    const std::size_t end = value.find(';', i);
    // A reference has at most nine characters between "&" and ";". A bare ampersand, as in "A & B;
    // C D", therefore costs little: it is written as it is and the text after it is copied by the
    // next turns of the loop.
    if (end == std::string_view::npos || end - i > 10) {
      out += '&';
      continue;
    }
    const std::string_view name = value.substr(i + 1, end - i - 1);
    if (name == "amp") {
      out += '&';
    } else if (name == "lt") {
      out += '<';
    } else if (name == "gt") {
      out += '>';
    } else if (name == "quot") {
      out += '"';
    } else if (name == "apos") {
      out += '\'';
    } else if (name == "nbsp") {
      out += "\xC2\xA0";
    } else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      const std::string digits(name.substr(hex ? 2 : 1));
      // Seven digits at most keep std::stoul within range, since even FFFFFFF fits in 32 bits; the
      // digit check keeps it from throwing on "&#x;" or "&#12a;".
      if (digits.empty() || digits.size() > 7 ||
          !std::all_of(digits.begin(), digits.end(), [hex](char c) {
            return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                       : std::isdigit(static_cast<unsigned char>(c)) != 0;
          })) {
        out += '&';
        continue;
      }
      appendCodePoint(out, std::stoul(digits, nullptr, hex ? 16 : 10));
    } else {
      out += '&';
      continue;
    }
    // Jumps to the ";", which the loop's increment then passes. The branches that continue instead
    // leave i on the "&", so the rest of an unknown reference is copied literally.
    i = end;
  }
  return out;
}

// The charset the header names: "CHARSET:1252" in version 1, the XML
// declaration's encoding in version 2.
std::string headerCharset(std::string_view head) {
  const std::string up = upper(head);
  // The equals sign and quote single out the XML declaration; a version 1 header, which writes
  // "ENCODING:" with a colon, falls through to CHARSET below.
  if (const std::size_t at = up.find("ENCODING=\""); at != std::string::npos) {
    const std::size_t end = up.find('"', at + 10);
    if (end != std::string::npos) return up.substr(at + 10, end - at - 10);
  }
  if (const std::size_t at = up.find("CHARSET:"); at != std::string::npos) {
    // When no line break follows, find returns npos and the length becomes huge, which substr cuts
    // to the end of the text. Trimming also takes off the "\r" of Windows line ends.
    std::string value(trimmed(std::string_view(up).substr(at + 8, up.find('\n', at) - at - 8)));
    if (value == "1252") return "windows-1252";
    if (value == "ISO-8859-1" || value == "8859-1") return "ISO-8859-1";
    // An empty result means that the header names no charset, the same answer as when neither
    // field is present.
    if (value == "NONE") return {};
    return value;
  }
  return {};
}

// A date of the file ("20240105", "20240105120000.000[+1:CET]"): the day as
// the bank wrote it, in its own zone.
std::optional<std::string> ofxDate(std::string_view text) {
  text = trimmed(text);
  // Just the first eight characters are read, so a time or zone after them never moves the day:
  // "20240105235900[-5:EST]" stays 2024-01-05.
  if (text.size() < 8) return std::nullopt;
  for (std::size_t i = 0; i < 8; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  const std::string iso = std::string(text.substr(0, 4)) + "-" + std::string(text.substr(4, 2)) +
                          "-" + std::string(text.substr(6, 2));
  // Eight digits are not yet a day: "20241305" passes the loop above and is refused here for its
  // month 13.
  if (!parseIsoDate(iso)) return std::nullopt;
  return iso;
}

// The values of the STMTTRN being read, kept as raw text until it closes. Elements may come in any
// order, so dates, amounts and the choice of label wait for finishTransaction.
struct Transaction {
  // The line of the file where the STMTTRN opens, counted from 1.
  int number = 0;
  std::string amount;
  std::string posted;
  std::string user;
  std::string fitid;
  std::string name;
  std::string payee;
  std::string memo;
  std::string checkNumber;
  std::string currency;
  bool sawAmount = false;
};

// Walks the text once, tag by tag. stack_ holds the names of the open aggregates and decides what
// a value belongs to; leaf stores values, and closeAggregate turns a finished STMTTRN into a line
// or an ignored entry of the last statement in reading_.
class OfxParser {
 public:
  explicit OfxParser(std::string text) : text_(std::move(text)) {}

  // Meant to be called once per parser: the stack, the line count and the statements build up in
  // the members, and the statements are moved out at the end.
  StatementReading read() {
    StatementReading reading;
    reading.format = StatementFormat::Ofx;
    std::size_t pos = findBody();
    if (pos == std::string::npos) {
      reading.error = StatementError::NotStatement;
      return reading;
    }
    countLines(0, pos);
    // leaf can set an error while the loop runs, for a currency other than the euro; the loop then
    // stops, and the statements gathered so far are not returned.
    while (pos < text_.size() && reading_.error == StatementError::None) {
      const std::size_t open = text_.find('<', pos);
      if (open == std::string::npos) break;
      countLines(pos, open);
      if (text_.compare(open, 4, "<!--") == 0) {
        const std::size_t end = text_.find("-->", open);
        pos = end == std::string::npos ? text_.size() : end + 3;
        continue;
      }
      const std::size_t close = text_.find('>', open);
      // A file cut in the middle of a tag ends the reading there; aggregates still open are closed
      // after the loop.
      if (close == std::string::npos) break;
      std::string_view tag = std::string_view(text_).substr(open + 1, close - open - 1);
      pos = close + 1;
      if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
      if (tag[0] == '/') {
        closeAggregate(upper(trimmed(tag.substr(1))));
        continue;
      }
      bool selfClosing = tag.back() == '/';
      if (selfClosing) tag.remove_suffix(1);
      // The name stops at the first blank, which drops any attributes.
      const std::string name = upper(trimmed(tag.substr(0, tag.find_first_of(" \t\r\n"))));
      if (name.empty()) continue;
      if (selfClosing) {
        leaf(name, "");
        continue;
      }
      const std::size_t next = text_.find('<', pos);
      const std::size_t valueEnd = next == std::string::npos ? text_.size() : next;
      // Blanks and line breaks between two tags do not count as text; without the trim, each
      // indented aggregate would be taken for an element with a value.
      const std::string_view value = trimmed(std::string_view(text_).substr(pos, valueEnd - pos));
      if (!value.empty()) {
        leaf(name, decoded(value));
        countLines(pos, valueEnd);
        pos = valueEnd;
        skipClosing(pos, name);
      } else if (next != std::string::npos && text_.compare(next, 2, "</") == 0 &&
                 closingName(next) == name) {
        leaf(name, "");
        countLines(pos, next);
        pos = next;
        skipClosing(pos, name);
      } else {
        openAggregate(name);
      }
    }
    // A file that ends early still yields its last transaction, since closing the outermost
    // aggregate pops those above it. The name is copied because closeAggregate holds a reference
    // to it while it destroys the stack's entries.
    if (!stack_.empty()) closeAggregate(std::string(stack_.front()));
    if (reading_.error != StatementError::None) {
      reading.error = reading_.error;
      reading.detail = reading_.detail;
      return reading;
    }
    // An OFX file may hold neither a bank nor a card statement; it is then refused, whereas a
    // statement without any transaction is accepted.
    if (!sawStatement_) {
      reading.error = StatementError::NotStatement;
      return reading;
    }
    reading.statements = std::move(reading_.statements);
    return reading;
  }

 private:
  std::size_t findBody() const {
    const std::string head = upper(std::string_view(text_).substr(0, 1 << 16));
    const std::size_t at = head.find("<OFX");
    return at == std::string::npos ? std::string::npos : at;
  }

  // line_ counts the line breaks passed so far, so each stretch of text must be given once: a
  // range counted twice would shift the line numbers reported to the user.
  void countLines(std::size_t from, std::size_t to) {
    line_ += static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(from),
                                         text_.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
  }

  // The offset must be that of a "</"; the two characters are skipped without a check.
  std::string closingName(std::size_t at) const {
    const std::size_t end = text_.find('>', at);
    if (end == std::string::npos) return {};
    return upper(trimmed(std::string_view(text_).substr(at + 2, end - at - 2)));
  }

  // Moves pos only past a closing tag of that very name. In version 1 the next tag is usually
  // another element, and pos then stays on it for the main loop.
  void skipClosing(std::size_t& pos, const std::string& name) {
    const std::size_t end = text_.find('>', pos);
    if (end != std::string::npos && text_.compare(pos, 2, "</") == 0 && closingName(pos) == name) {
      pos = end + 1;
    }
  }

  // Searches the whole stack, not just its top, so an empty element left open above STMTTRN does
  // not hide the transaction from leaf.
  bool inside(std::string_view name) const {
    return std::find(stack_.begin(), stack_.end(), name) != stack_.end();
  }

  void openAggregate(const std::string& name) {
    // An aggregate of statements or lines opened while the same one is still
    // open closes the earlier one first: its closing tag was left out.
    if ((name == "STMTTRN" || name == "STMTRS" || name == "CCSTMTRS") && inside(name)) {
      // This has to come before the reset of transaction_ below, otherwise the earlier transaction
      // would be lost instead of added to the statement.
      closeAggregate(name);
    }
    stack_.push_back(name);
    if (name == "STMTRS" || name == "CCSTMTRS") {
      sawStatement_ = true;
      reading_.statements.emplace_back();
      // Without this, a statement lacking its own account number would take the previous
      // statement's.
      bankId_.clear();
      accountId_.clear();
    } else if (name == "STMTTRN") {
      transaction_ = Transaction{};
      transaction_.number = line_ + 1;
    }
  }

  void closeAggregate(const std::string& name) {
    // A closing tag that matches nothing open is ignored; the loop below would otherwise empty the
    // stack looking for it.
    if (!inside(name)) return;
    while (!stack_.empty()) {
      const std::string top = stack_.back();
      stack_.pop_back();
      // Closing an outer aggregate also finishes the transaction left open in it: with STMTRS,
      // BANKTRANLIST and STMTTRN open, "</BANKTRANLIST>" pops two names and records the
      // transaction.
      if (top == "STMTTRN") finishTransaction();
      if (top == "STMTRS" || top == "CCSTMTRS") finishStatement();
      if (top == name) break;
    }
  }

  void leaf(const std::string& name, std::string value) {
    // Values outside a statement, such as those of the sign-on, are dropped. Past this test at
    // least one statement exists, because openAggregate adds one whenever it pushes either name.
    if (!inside("STMTRS") && !inside("CCSTMTRS")) return;
    BankStatement& statement = reading_.statements.back();
    // Inside a transaction all values stop here, known or not, so an account number given for the
    // other party can't replace the statement's own.
    if (inside("STMTTRN")) {
      Transaction& t = transaction_;
      if (name == "TRNAMT") {
        t.amount = std::move(value);
        t.sawAmount = true;
      } else if (name == "DTPOSTED") {
        t.posted = std::move(value);
      } else if (name == "DTUSER") {
        t.user = std::move(value);
      } else if (name == "FITID") {
        t.fitid = std::move(value);
      } else if (name == "NAME" && inside("PAYEE")) {
        if (t.payee.empty()) t.payee = std::move(value);
      } else if (name == "NAME") {
        t.name = std::move(value);
      } else if (name == "MEMO") {
        t.memo = std::move(value);
      } else if (name == "CHECKNUM") {
        t.checkNumber = std::move(value);
      } else if (name == "CURSYM" && inside("CURRENCY")) {
        // Only a CURSYM within CURRENCY counts; one within ORIGCURRENCY leaves the field empty and
        // the line is kept.
        t.currency = upper(value);
      }
      return;
    }
    if (name == "CURDEF") {
      // One statement in another currency refuses the whole file; detail carries the code so that
      // the message can name it.
      const std::string currency = upper(value);
      if (currency != "EUR") {
        reading_.error = StatementError::Currency;
        reading_.detail = currency;
      }
    } else if ((inside("BANKACCTFROM") || inside("CCACCTFROM")) && name == "BANKID") {
      bankId_ = std::move(value);
    } else if ((inside("BANKACCTFROM") || inside("CCACCTFROM")) && name == "ACCTID") {
      accountId_ = std::move(value);
    } else if (inside("LEDGERBAL") && name == "BALAMT") {
      statement.closingBalance = parseStatementAmount(value);
    } else if (inside("LEDGERBAL") && name == "DTASOF") {
      statement.closingDate = ofxDate(value).value_or("");
    }
    // Rebuilt after each value, so BANKID and ACCTID may come in either order: "12345" and
    // "678901" give "12345 678901". The preview takes the last word of this text as the account
    // number.
    if (!accountId_.empty()) {
      statement.account = bankId_.empty() ? accountId_ : bankId_ + " " + accountId_;
    }
  }

  void finishTransaction() {
    if (reading_.statements.empty()) return;
    BankStatement& statement = reading_.statements.back();
    const Transaction& t = transaction_;
    // DTUSER serves only when DTPOSTED is missing or empty; a posted date that can't be read is
    // reported, not replaced.
    const std::optional<std::string> date = ofxDate(t.posted.empty() ? t.user : t.posted);
    const std::optional<Cents> amount = parseStatementAmount(t.amount);
    // The first reason that applies is the one shown, so a line in another currency is reported as
    // such even if its date is also unreadable.
    if (!t.currency.empty() && t.currency != "EUR") {
      statement.ignored.push_back(
          {t.number, translate("statements.reasonCurrency", {{"currency", t.currency}})});
    } else if (!date) {
      statement.ignored.push_back({t.number, translate("statements.reasonDate")});
    } else if (!amount) {
      statement.ignored.push_back({t.number, translate("statements.reasonAmount")});
    } else if (*amount == Cents{0}) {
      statement.ignored.push_back({t.number, translate("statements.reasonZero")});
    } else {
      StatementLine line;
      line.number = t.number;
      line.date = *date;
      line.amount = *amount;
      line.reference = t.fitid;
      line.label = !t.name.empty() ? t.name : !t.payee.empty() ? t.payee : t.memo;
      // A memo that already serves as the label is not repeated beside it.
      line.memo = t.memo == line.label ? std::string() : t.memo;
      if (line.label.empty() && !t.checkNumber.empty()) {
        line.label = translate("statements.cheque", {{"number", t.checkNumber}});
      }
      statement.lines.push_back(std::move(line));
    }
  }

  void finishStatement() {}

  std::string text_;
  std::vector<std::string> stack_;
  StatementReading reading_;
  Transaction transaction_;
  std::string bankId_;
  std::string accountId_;
  bool sawStatement_ = false;
  int line_ = 0;
};

}  // namespace

StatementReading readOfx(std::string_view bytes) {
  // The charset must be known before the text can be converted, so the header is read from the raw
  // bytes. The parser looks for "<OFX" again by itself, as conversion to UTF-8 can move it.
  const std::size_t body = upper(bytes.substr(0, 1 << 16)).find("<OFX");
  const std::string charset =
      headerCharset(bytes.substr(0, body == std::string::npos ? 4096 : body));
  OfxParser parser(statementTextAsUtf8(bytes, charset));
  return parser.read();
}

}  // namespace calepa
