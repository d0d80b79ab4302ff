/*
 * Holds the fixed list of banks and answers two needs from it: the name for a stored id, and the
 * sorted choices of a selector. Accounts store the id, so an id must stay as it is while its name
 * may change.
 */
#include "features/accounts/banks.h"

#include <algorithm>

#include "core/collation.h"

namespace calepa {

const std::array<Bank, kBankCount>& bankCatalogue() {
  static constexpr std::array<Bank, kBankCount> kBanks = {{
      {"bnp-paribas", "BNP Paribas"},
      {"credit-agricole", "Crédit Agricole"},
      {"societe-generale", "Société Générale"},
      {"banque-populaire", "Banque Populaire"},
      {"caisse-epargne", "Caisse d'Épargne"},
      {"credit-mutuel", "Crédit Mutuel"},
      {"cic", "CIC"},
      {"lcl", "LCL"},
      {"la-banque-postale", "La Banque Postale"},
      {"ccf", "CCF"},
      {"credit-cooperatif", "Crédit Coopératif"},
      {"axa-banque", "Axa Banque"},
      {"hsbc", "HSBC"},
      {"boursorama", "BoursoBank"},
      {"epsor", "Epsor"},
      {"fortuneo", "Fortuneo"},
      {"hello-bank", "Hello bank!"},
      {"bforbank", "BforBank"},
      {"monabanq", "Monabanq"},
      {"nickel", "Nickel"},
      {"n26", "N26"},
      {"revolut", "Revolut"},
      {"trade-republic", "Trade Republic"},
      {"sumeria", "Sumeria"},
      {"bunq", "bunq"},
      {"green-got", "Green-Got"},
      {"helios", "helios"},
      {"other", "Autre"},
  }};
  return kBanks;
}

// An unknown id is returned as its own name: "lcl" gives "LCL", "my-bank" gives "my-bank", and ""
// stays "".
std::string bankName(std::string_view bankId) {
  for (const Bank& bank : bankCatalogue()) {
    if (bank.id == bankId) return std::string(bank.name);
  }
  return std::string(bankId);
}

std::vector<Bank> banksForSelector() {
  std::vector<Bank> banks(bankCatalogue().begin(), bankCatalogue().end());
  std::stable_sort(banks.begin(), banks.end(), [](const Bank& a, const Bank& b) {
    const bool aOther = a.id == "other", bOther = b.id == "other";
    // When just one of the two is "other", it goes last whatever its name; "Autre" would otherwise
    // sort near the top.
    if (aOther != bOther) return bOther;
    return lessFrench(a.name, b.name);
  });
  return banks;
}

}  // namespace calepa
