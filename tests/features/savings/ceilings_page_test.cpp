/*
 * Checks how an HTML page of savings ceilings becomes five amounts in cents, or nothing at all.
 * Small steps are tested alone: cellText turns markup into plain text, productOfRowLabel matches a
 * label to a product, amountInCell and livretACeilingInCell pick an amount, and wholeEurosToCents
 * converts it. parseCeilingsPage is tested on whole pages, where one missing or unreadable product
 * makes the entire result nullopt. The tables pair an input with its expected value, so a new rule
 * is usually one more entry.
 */
#include "features/savings/ceilings_page.h"

#include <gtest/gtest.h>

#include <string>

namespace calepa {
namespace {

using Ceilings = RefreshedCeilings;

// A page shaped like the official one: a header row naming the columns, the
// ceiling in the cell under "Plafond", a Livret A cell with two holders, the
// CEL row naming the PEL, entities and no-break spaces.
const std::string kOfficialPage = R"(<html><body><table class="table">
<thead><TR><th scope="col">Produit</th><th>Taux</th><th>Plafond</th><th>Fiscalité</th></TR></thead>
<tbody>
<tr><td><a href="#">Livret A</a></td><td>1,7&nbsp;%</td>
  <td>Particulier : 22&nbsp;950&nbsp;&euro; / Association : 76 500 €</td><td>Exonéré</td></tr>
<tr><td>Livret de développement durable et solidaire (LDDS)</td><td>1,7 %</td><td>12&#160;000 €</td><td>-</td></tr>
<tr><td>Livret d&apos;épargne populaire (LEP)</td><td>2,7 %</td><td>10 000 €</td><td>-</td></tr>
<tr><td>Livret jeune</td><td>libre</td><td>1 600 €</td><td>-</td></tr>
<tr><td>Compte épargne logement (CEL), ouvre droit à un PEL</td><td>1 %</td><td>15 300 €</td><td>-</td></tr>
<tr><td>Plan d’épargne logement (PEL)</td><td>1,75 %</td><td>61 200 €</td><td>-</td></tr>
</tbody></table></body></html>)";

// The ceiling goes in the fourth cell, the column read when no header row names another. The "x"
// fillers hold no amount, so a parser that looked in the wrong column would give nullopt and fail
// the test instead of passing by chance.
std::string row(const std::string& label, const std::string& ceiling) {
  return "<tr><td>" + label + "</td><td>x</td><td>x</td><td>" + ceiling + "</td></tr>";
}

// Only the PEL cell varies, so a case that passes another text tests that text alone while the
// other four products stay valid. Further rows can be appended, as a table around the rows is not
// needed.
std::string fivePlainRows(const std::string& pelCell = "61 200 €") {
  return row("Livret A", "22 950 €") + row("LDDS", "12 000 €") + row("LEP", "10 000 €") +
         row("Livret jeune", "1 600 €") + row("PEL", pelCell);
}

TEST(ParseCeilingsPage, ReadsThePages) {
  // The fields follow the order Livret A, LDDS, LEP, Livret jeune, PEL, in cents: 22 950 € is
  // 2295000. The CEL row of the page, 15 300 €, has no field here.
  const Ceilings official = {Cents{2295000}, Cents{1200000}, Cents{1000000}, Cents{160000},
                             Cents{6120000}};
  const struct {
    const char* name;
    // Owns its text, because many cases are concatenated on the spot: a const char* would point
    // into a string destroyed before the loop runs.
    std::string html;
    std::optional<Ceilings> expected;
  } cases[] = {
      {"official layout", kOfficialPage, official},
      {"fourth cell without a header row", fivePlainRows(), official},
      {"a later row replaces an earlier one",
       fivePlainRows() + row("Livret A (nouveau)", "23 000 €"),
       Ceilings{Cents{2300000}, Cents{1200000}, Cents{1000000}, Cents{160000}, Cents{6120000}}},
      {"a product missing",
       row("Livret A", "22 950 €") + row("LDDS", "12 000 €") + row("LEP", "10 000 €") +
           row("Livret jeune", "1 600 €"),
       std::nullopt},
      {"a decimal amount", fivePlainRows("1 600,00 €"), std::nullopt},
      {"a product row without an amount", fivePlainRows("sans plafond"), std::nullopt},
      {"a product row shorter than the ceiling column", fivePlainRows() + "<tr><td>LEP</td></tr>",
       std::nullopt},
      {"Livret A with two amounts and no holder",
       row("Livret A", "22 950 € ou 76 500 €") + row("LDDS", "12 000 €") + row("LEP", "10 000 €") +
           row("Livret jeune", "1 600 €") + row("PEL", "61 200 €"),
       std::nullopt},
      {"no rows", "<p>Plafond : 22 950 €</p>", std::nullopt},
      {"an opening row tag that never closes", "<tr><td>Livret A</td>", std::nullopt},
      {"a <track> tag is not a row", "<track><td>Livret A</td><td>22 950 €</td></track>",
       std::nullopt},
      {"a ceiling of 0", fivePlainRows("0 €"), std::nullopt},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(parseCeilingsPage(each.html), each.expected) << each.name;
  }
}

TEST(ParseCeilingsPage, HeaderRowMovesTheCeilingColumnForTheRowsBelow) {
  // "PLAFOND", in capitals and with spaces around it, still names the column, here the second. The
  // product rows have only two cells, so a parser that stayed on the fourth column would find no
  // ceiling and return nullopt.
  const std::string html =
      "<tr><td>Produit</td><td> PLAFOND </td></tr>"
      "<tr><td>Livret A</td><td>22 950 €</td></tr>"
      "<tr><td>LDDS</td><td>12 000 €</td></tr>"
      "<tr><td>LEP</td><td>10 000 €</td></tr>"
      "<tr><td>Livret jeune</td><td>1 600 €</td></tr>"
      "<tr><td>PEL</td><td>61 200 €</td></tr>";
  EXPECT_EQ(parseCeilingsPage(html), (Ceilings{Cents{2295000}, Cents{1200000}, Cents{1000000},
                                               Cents{160000}, Cents{6120000}}));
}

TEST(CellText, TagsEntitiesAndWhiteSpace) {
  // Tags vanish, each run of white space becomes one space, a no-break space counts as white
  // space, and both ends are trimmed.
  EXPECT_EQ(cellText("  <b>Livret</b>&nbsp;A\n\t<br/>x "), "Livret A x");
  // The space in the result comes from &#160;. An entity outside the decoded set, here &eacute;,
  // stays as written instead of being dropped.
  EXPECT_EQ(cellText("d&#39;&apos;&amp;&euro;&#160;&eacute;"), "d''&€ &eacute;");
  EXPECT_EQ(cellText("22\u00a0950\u202f€"), "22 950 €");
  // A "<" that opens no tag is ordinary text; treating it as a tag would lose the rest of the
  // cell.
  EXPECT_EQ(cellText("a < b"), "a < b");
}

TEST(ProductOfRowLabel, RecognisesEachProductInOrder) {
  const struct {
    const char* label;
    std::optional<SavingsProduct> expected;
  } cases[] = {
      {"Livret A", SavingsProduct::LivretA},
      {"LIVRET A (taux 1,7 %)", SavingsProduct::LivretA},
      {"Livret A,", SavingsProduct::LivretA},
      {"Livret A\u2019", SavingsProduct::LivretA},
      {"Livret A\u2026", SavingsProduct::LivretA},
      {"Livret A\u00a0: 22\u00a0950\u00a0€", SavingsProduct::LivretA},
      {"Livret A\u00e9", std::nullopt},
      {"\u00abLEP\u00bb", SavingsProduct::Lep},
      {"LEP\u2019s", SavingsProduct::Lep},
      {"L\u00e9pPEL", std::nullopt},
      {"Livret Association", std::nullopt},
      {"Le Livret A", std::nullopt},
      {"Livret de Développement Durable", SavingsProduct::Ldds},
      {"LDDS", SavingsProduct::Ldds},
      {"LEP", SavingsProduct::Lep},
      {"Livret d'épargne populaire", SavingsProduct::Lep},
      {"Lepidoptère", std::nullopt},
      {"Livret jeune", SavingsProduct::LivretJeune},
      {"Compte épargne logement (CEL)", std::nullopt},
      {"CEL : peut précéder un PEL", std::nullopt},
      {"Plan d'épargne logement", SavingsProduct::Pel},
      {"Plan d\u2019épargne logement", SavingsProduct::Pel},
      {"PEL", SavingsProduct::Pel},
      {"Pelote", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(productOfRowLabel(each.label), each.expected) << each.label;
  }
}

// Both functions read the same cell. amountInCell takes the first amount, while
// livretACeilingInCell looks for the one of the "particulier", in either order and letter case:
// "Association : 76 500 € / particulier: 22 950 €" gives 7650000 and 2295000. With two amounts and
// no holder named, the second function gives nullopt instead of guessing. "1 600,00 €" must give
// neither 1 600 nor the "00" that stands just before the euro sign.
TEST(AmountsInCells, ReadWholeEuros) {
  const struct {
    const char* cell;
    std::optional<Cents> amount;
    std::optional<Cents> livretA;
  } cases[] = {
      {"22 950 €", Cents{2295000}, Cents{2295000}},
      {"22\u00a0950\u202f€", Cents{2295000}, Cents{2295000}},
      {"jusqu'à 61 200€ au total", Cents{6120000}, Cents{6120000}},
      {"Particulier : 22 950 € / Association : 76 500 €", Cents{2295000}, Cents{2295000}},
      {"Association : 76 500 € / particulier: 22 950 €", Cents{7650000}, Cents{2295000}},
      {"22 950 € ou 76 500 €", Cents{2295000}, std::nullopt},
      {"1 600,00 €", std::nullopt, std::nullopt},
      {"1,7 %", std::nullopt, std::nullopt},
      {"0 €", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(amountInCell(each.cell), each.amount) << each.cell;
    EXPECT_EQ(livretACeilingInCell(each.cell), each.livretA) << each.cell;
  }
}

TEST(WholeEurosToCents, DigitsAndSpacesOnly) {
  EXPECT_EQ(wholeEurosToCents("22 950"), Cents{2295000});
  // Leading zeros are harmless, and plain and no-break spaces may be mixed; an amount made only of
  // zeros is refused, as the next case shows.
  EXPECT_EQ(wholeEurosToCents("0 022\u00a0950"), Cents{2295000});
  EXPECT_EQ(wholeEurosToCents("00"), std::nullopt);
  EXPECT_EQ(wholeEurosToCents("12a"), std::nullopt);
  // Thirteen nines convert and fourteen do not, although 9999999999999900 cents would still fit in
  // a signed 64-bit integer: the accepted range is narrower than that type.
  EXPECT_EQ(wholeEurosToCents("9999999999999"), Cents{999999999999900});
  EXPECT_EQ(wholeEurosToCents("99999999999999"), std::nullopt);
}

// A very long run of digits without a euro sign is read once, not once per
// digit.
TEST(AmountsInCells, LongDigitRunsAreReadInOnePass) {
  // Starting again from each digit would cost about two million million steps. No duration is
  // asserted, so a slow reader shows up as a test that hardly ends, not as a failed expectation.
  const std::string cell = std::string(2'000'000, '1') + " x";
  EXPECT_EQ(amountInCell(cell), std::nullopt);
}

}  // namespace
}  // namespace calepa
