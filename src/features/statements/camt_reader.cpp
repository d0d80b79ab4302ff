// The reader of bank-to-customer statements in ISO 20022 XML (camt.053).
// libxml2 parses the text in memory, without the network and without
// loading or substituting any entity, so a file cannot make it read
// anything else.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/dates.h"
#include "core/texts.h"
#include "features/statements/statement.h"

namespace calepa {
namespace {

// libxml2 keeps the namespace prefix out of the name, so prefixed and unprefixed files match
// alike. The type check comes first because text and comment nodes sit among the children too.
bool named(const xmlNode* node, std::string_view name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// Looks at direct children and returns the first match. A null node gives null, which lets callers
// chain lookups through absent elements and test only the end result.
const xmlNode* child(const xmlNode* node, std::string_view name) {
  if (node == nullptr) return nullptr;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (named(c, name)) return c;
  }
  return nullptr;
}

// The element at the end of the path of child names, or nullptr.
const xmlNode* path(const xmlNode* node, std::initializer_list<std::string_view> names) {
  for (const std::string_view name : names) node = child(node, name);
  return node;
}

std::vector<const xmlNode*> children(const xmlNode* node, std::string_view name) {
  std::vector<const xmlNode*> found;
  if (node == nullptr) return found;
  for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
    if (named(c, name)) found.push_back(c);
  }
  return found;
}

// xmlNodeGetContent joins the text of all descendants, so an element that wraps its value in a
// child still gives that value. It returns a copy that has to be freed with xmlFree. Indentation
// and line breaks around the text are cut off.
std::string textOf(const xmlNode* node) {
  if (node == nullptr) return {};
  xmlChar* content = xmlNodeGetContent(node);
  if (content == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(content));
  xmlFree(content);
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  return text.substr(start, text.find_last_not_of(" \t\r\n") - start + 1);
}

// A missing attribute and an empty one both give an empty string, which the currency checks take
// as no currency stated.
std::string attribute(const xmlNode* node, const char* name) {
  if (node == nullptr) return {};
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (value == nullptr) return {};
  std::string text(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return text;
}

// A date or date-time element's day: <Dt>2025-01-31</Dt> or <DtTm>2025-01-31T…</DtTm>.
std::optional<std::string> dayOf(const xmlNode* node) {
  std::string text = textOf(child(node, "Dt"));
  if (text.empty()) text = textOf(child(node, "DtTm"));
  // The length is tested before the cut, and the first ten characters must be a real date. Time
  // and offset are ignored: 2025-01-31T23:30:00Z stays 2025-01-31.
  if (text.size() < 10 || !parseIsoDate(text.substr(0, 10))) return std::nullopt;
  return text.substr(0, 10);
}

// An amount with its credit or debit mark; the currency is checked by the caller.
std::optional<Cents> signedAmount(const xmlNode* amount, const xmlNode* owner) {
  std::optional<Cents> value = parseStatementAmount(textOf(amount));
  // The sign comes from CdtDbtInd alone, so a negative amount is refused: 12.50 marked DBIT gives
  // -12.50. A missing or unknown mark gives nothing rather than a guessed direction.
  if (!value || *value < Cents{0}) return std::nullopt;
  const std::string mark = textOf(child(owner, "CdtDbtInd"));
  if (mark == "DBIT") return -*value;
  if (mark == "CRDT") return *value;
  return std::nullopt;
}

// Frees the whole tree on each way out of the reader. The node pointers die with it, so what is
// kept is copied into strings.
struct XmlDocumentDeleter {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

// Each Stmt becomes one BankStatement. A currency other than EUR ends the whole reading, and
// statements already added stay beside the error, so the error has to be looked at first.
StatementReading readCamt053(std::string_view bytes) {
  StatementReading reading;
  reading.format = StatementFormat::Camt053;
  // The size is cast to int for libxml2 below, so this limit has to stay within int's range.
  if (bytes.size() > kMaxStatementBytes) {
    reading.error = StatementError::TooLarge;
    return reading;
  }
  // NOCDATA turns CDATA sections into plain text, and the two NO flags for messages keep libxml2
  // silent. Text that is not well formed gives no document, which ends as NotStatement through the
  // null root.
  std::unique_ptr<xmlDoc, XmlDocumentDeleter> document(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "statement.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
  const xmlNode* root = document ? xmlDocGetRootElement(document.get()) : nullptr;
  const xmlNode* message = child(root, "BkToCstmrStmt");
  if (!named(root, "Document") || message == nullptr) {
    reading.error = StatementError::NotStatement;
    return reading;
  }
  for (const xmlNode* stmt : children(message, "Stmt")) {
    BankStatement statement;
    const xmlNode* account = child(stmt, "Acct");
    statement.account = textOf(path(account, {"Id", "IBAN"}));
    if (statement.account.empty()) statement.account = textOf(path(account, {"Id", "Othr", "Id"}));
    const std::string accountCurrency = textOf(child(account, "Ccy"));
    if (!accountCurrency.empty() && accountCurrency != "EUR") {
      reading.error = StatementError::Currency;
      reading.detail = accountCurrency;
      return reading;
    }
    for (const xmlNode* balance : children(stmt, "Bal")) {
      const std::string code = textOf(path(balance, {"Tp", "CdOrPrtry", "Cd"}));
      // CLBD is the closing booked balance; other balance types are passed over. If several are
      // present, the last one stays.
      if (code != "CLBD") continue;
      const xmlNode* amount = child(balance, "Amt");
      const std::string currency = attribute(amount, "Ccy");
      if (!currency.empty() && currency != "EUR") {
        reading.error = StatementError::Currency;
        reading.detail = currency;
        return reading;
      }
      statement.closingBalance = signedAmount(amount, balance);
      statement.closingDate = dayOf(child(balance, "Dt")).value_or("");
    }
    int number = 0;
    for (const xmlNode* entry : children(stmt, "Ntry")) {
      ++number;
      const int line = static_cast<int>(xmlGetLineNo(entry));
      // The line in the file helps the user find the entry; without one, its rank among the
      // entries serves. The rank also counts the ignored entries.
      const int shown = line > 0 ? line : number;
      const xmlNode* amountNode = child(entry, "Amt");
      const std::string currency = attribute(amountNode, "Ccy");
      if (!currency.empty() && currency != "EUR") {
        reading.error = StatementError::Currency;
        reading.detail = currency;
        return reading;
      }
      const std::string status = textOf(child(entry, "Sts"));
      const std::string statusCode = status.empty() ? textOf(path(entry, {"Sts", "Cd"})) : status;
      // Pending and information entries are not booked yet, so they are listed as ignored. Other
      // statuses, or none, go on.
      if (statusCode == "PDNG" || statusCode == "INFO") {
        statement.ignored.push_back({shown, translate("statements.reasonPending")});
        continue;
      }
      std::optional<std::string> date = dayOf(child(entry, "BookgDt"));
      // The value date steps in when the booking date is missing or unreadable.
      if (!date) date = dayOf(child(entry, "ValDt"));
      const std::optional<Cents> amount = signedAmount(amountNode, entry);
      if (!date) {
        statement.ignored.push_back({shown, translate("statements.reasonDate")});
        continue;
      }
      if (!amount) {
        statement.ignored.push_back({shown, translate("statements.reasonAmount")});
        continue;
      }
      if (*amount == Cents{0}) {
        statement.ignored.push_back({shown, translate("statements.reasonZero")});
        continue;
      }
      StatementLine out;
      out.number = shown;
      out.date = *date;
      out.amount = *amount;
      out.reference = textOf(child(entry, "AcctSvcrRef"));
      // Takes the first transaction of the first details block. An entry that groups several
      // payments stays one line, with the entry's full amount and the first payment's texts.
      const xmlNode* details = path(entry, {"NtryDtls", "TxDtls"});
      std::string remittance;
      for (const xmlNode* text : children(child(details, "RmtInf"), "Ustrd")) {
        if (!remittance.empty()) remittance += ' ';
        remittance += textOf(text);
      }
      // Without free text, the structured remittance holds the creditor's
      // reference and its own words.
      if (remittance.empty()) {
        for (const xmlNode* structured : children(child(details, "RmtInf"), "Strd")) {
          for (const std::string& text : {textOf(path(structured, {"CdtrRefInf", "Ref"})),
                                          textOf(child(structured, "AddtlRmtInf"))}) {
            if (text.empty()) continue;
            if (!remittance.empty()) remittance += ' ';
            remittance += text;
          }
        }
      }
      // The other party names the line best: the creditor of a debit, the
      // debtor of a credit; else the bank's own words, else the remittance.
      const xmlNode* parties = child(details, "RltdPties");
      std::string party = *amount < Cents{0} ? textOf(path(parties, {"Cdtr", "Nm"}))
                                             : textOf(path(parties, {"Dbtr", "Nm"}));
      // Some versions of the message put the name one level deeper, inside Pty.
      if (party.empty()) {
        party = *amount < Cents{0} ? textOf(path(parties, {"Cdtr", "Pty", "Nm"}))
                                   : textOf(path(parties, {"Dbtr", "Pty", "Nm"}));
      }
      const std::string additional = textOf(child(entry, "AddtlNtryInf"));
      out.label = !party.empty() ? party : !additional.empty() ? additional : remittance;
      // The memo is left empty when the remittance already serves as the label, so the text is not
      // shown twice.
      out.memo = remittance == out.label ? std::string() : remittance;
      if (out.reference.empty()) out.reference = textOf(path(details, {"Refs", "AcctSvcrRef"}));
      statement.lines.push_back(std::move(out));
    }
    reading.statements.push_back(std::move(statement));
  }
  // A message without any Stmt is refused, while a Stmt without entries still counts as a
  // statement.
  if (reading.statements.empty()) reading.error = StatementError::NotStatement;
  return reading;
}

}  // namespace calepa
