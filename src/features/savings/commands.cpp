/*
 * Checks two commands, a typed ceiling and a batch of refreshed ones, and turns each into a draft
 * of the changed document with its history text. A descriptor ties each command to its apply
 * function. The apply functions settle whether the input can be used first, and leave the edit of
 * the record to setCeiling and applyRefreshedCeilings.
 */
#include "features/savings/commands.h"

#include <optional>

#include "core/dates.h"

namespace calepa {
namespace {

Draft applySetCeiling(const AppData& document, const SetCeilingCommand& command,
                      const ChangeContext&) {
  // Without a stored record the current ceiling is nothing, not the built-in amount the card
  // displays. Typing that same amount then differs from `current` and goes on to setCeiling, while
  // an unreadable text gives nothing again and leaves the document unchanged.
  const std::optional<Cents> current =
      document.savingsCeilings ? document.savingsCeilings->ceiling(command.product) : std::nullopt;
  const std::optional<Cents> value = ceilingFromText(command.product, command.text, current);
  if (value == current) return unchanged();
  return outcomeOf(document, setCeiling(document, command.product, value),
                   historyText("setCeiling", {{"product", productLabel(command.product)}}));
}

Draft applyRefreshedCeilingsCommand(const AppData& document,
                                    const ApplyRefreshedCeilingsCommand& command,
                                    const ChangeContext&) {
  if (!parseIsoDate(command.today)) return invalid("today must be a date YYYY-MM-DD");
  // One bad amount refuses the whole batch. Let through, a zero would be replaced by the built-in
  // ceiling during normalisation and still be dated today, as if it had been read from the page.
  for (const Cents ceiling : command.ceilings) {
    if (ceiling <= Cents{0}) return invalid("every refreshed ceiling must be above 0");
  }
  return outcomeOf(document, applyRefreshedCeilings(document, command.ceilings, command.today),
                   historyText("refreshCeilings"));
}

}  // namespace

const CommandDescriptor<SetCeilingCommand>& SetCeilingCommand::descriptor() {
  using C = SetCeilingCommand;
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  static const CommandDescriptor<C> descriptor{
      .name = "setCeiling",
      .summary =
          "The ceiling field as typed when it loses the focus. Empty keeps a "
          "regulated ceiling and removes another; a text that is not an amount "
          "above 0 keeps the stored ceiling. An unknown product is a bad request.",
      .fields = {field<C>("product",
                          Reader<SavingsProduct>{
                              "string", true,
                              [](const FieldInput& in) {
                                const std::optional<SavingsProduct> product =
                                    savingsProductFromKey(textArgument(in));
                                if (!product) {
                                  throw BadArgument(
                                      "product must be one of the eight savings products");
                                }
                                return *product;
                              }},
                          &C::product),
                 field<C>("text", calepa::text(), &C::text)},
      .labels = {"setCeiling"},
      .apply = applySetCeiling};
  return descriptor;
}

const CommandDescriptor<ApplyRefreshedCeilingsCommand>&
ApplyRefreshedCeilingsCommand::descriptor() {
  static const CommandDescriptor<ApplyRefreshedCeilingsCommand> descriptor{
      .name = {},
      .summary = "The five regulated ceilings read from the official page.",
      .answer = CommandAnswer::Plain,
      .fields = {},
      .labels = {"refreshCeilings"},
      .apply = applyRefreshedCeilingsCommand};
  return descriptor;
}

}  // namespace calepa
