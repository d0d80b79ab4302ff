/*
 * Decodes three account requests into command structs and applies them to a document as drafts.
 * Each descriptor joins the two halves: its field list says how the request body fills the struct,
 * and its apply function works out the outcome from the current document, which it receives as
 * const. Decoding throws BadArgument for values the dialog could not have sent, while texts that
 * are merely typed wrongly are left to apply, which refuses the form or changes nothing. Some
 * readers look at members filled by an earlier field, so the order within the field lists matters.
 */
#include "features/accounts/commands.h"

#include <string_view>

#include "features/accounts/account.h"
#include "features/accounts/accounts_ops.h"
#include "features/accounts/banks.h"

namespace calepa {
namespace {

// The bank the dialog's selector offers: a catalogue id, none yet (the form
// says the bank is required), or the one the edited account already holds.
void readBankId(const FieldInput& in, SaveAccountCommand& command) {
  // An empty id skips the catalogue test and is stored as it is, so that the form check can answer
  // with its own error instead of a bad request.
  std::string bankId = textArgument(in);
  if (!bankId.empty()) {
    bool offered = false;
    for (const Bank& bank : bankCatalogue()) offered = offered || bank.id == bankId;
    // Reads command.id, so the id must be decoded before the bank; the descriptor lists it first.
    // When an account is being created the id is empty and only catalogue banks pass.
    if (!offered && !command.id.empty()) {
      // Looked up in the document the request is decoded against. An unknown account leaves the
      // bank refused here, before apply gets to report the unknown id.
      const Account* stored = accountById(in.context.document, command.id);
      offered = stored != nullptr && stored->bankId == bankId;
    }
    if (!offered) throw BadArgument("bankId must be a bank of the catalogue");
  }
  command.fields.bankId = std::move(bankId);
}

// One of the account types the dialog offers.
Reader<std::string> accountType() {
  return {"AccountTypeName", true, [](const FieldInput& in) {
            // The name travels on as text because the form fields hold what was typed; the parse
            // below only validates it and its result is dropped.
            std::string name = textArgument(in, "checking");
            const Json typeName(name);
            if (!parseAccountType(&typeName)) {
              throw BadArgument("accountType must be checking, savings, investment or credit");
            }
            return name;
          }};
}

// A nested object of texts ("credit", "savings"): missing members count as "";
// a missing or null object gives every text "".
const Json* nestedObject(const FieldInput& in) {
  // Absent and null both come back as nullptr, which the callers turn into a record of empty
  // texts. An array, a number or a text in this place is a bad request.
  const Json* object = in.body.find(in.name);
  if (object == nullptr || object->isNull()) return nullptr;
  if (!object->isObject()) throw BadArgument(std::string(in.name) + " must be an object");
  return object;
}

// Wraps the nested object as the body of a new FieldInput, so its members go through the same
// textArgument rules as the top-level fields.
std::string nestedText(const Json& object, std::string_view name, const DecodeContext& context) {
  return textArgument(FieldInput{object, name, context});
}

Reader<CreditFormFields> creditFields() {
  return {
      "{ contractNumber?: string; amount?: string; annualRate?: string; installments?: string; "
      "startDate?: string; insurance?: string } | null",
      true, [](const FieldInput& in) -> CreditFormFields {
        const Json* credit = nestedObject(in);
        if (credit == nullptr) return {};
        const DecodeContext& c = in.context;
        // The values are matched to the members of CreditFormFields by position, so this order
        // must follow their declaration. Braced values are evaluated left to right, so the first
        // bad member in this order is the one reported.
        return {nestedText(*credit, "contractNumber", c), nestedText(*credit, "amount", c),
                nestedText(*credit, "annualRate", c),     nestedText(*credit, "installments", c),
                nestedText(*credit, "startDate", c),      nestedText(*credit, "insurance", c)};
      }};
}

Reader<SavingsFormFields> savingsFields() {
  return {"{ contractNumber?: string; contractType?: string; annualRate?: string } | null", true,
          [](const FieldInput& in) -> SavingsFormFields {
            const Json* savings = nestedObject(in);
            if (savings == nullptr) return {};
            const DecodeContext& c = in.context;
            // Matched by position to the members of SavingsFormFields, as for the credit above.
            return {nestedText(*savings, "contractNumber", c),
                    nestedText(*savings, "contractType", c), nestedText(*savings, "annualRate", c)};
          }};
}

Draft applySaveAccount(const AppData& document, const SaveAccountCommand& command,
                       const ChangeContext& context) {
  // The form is checked before the id is looked up, so a refused form is reported even when the
  // account no longer exists. Past the next line checked.values can be dereferenced.
  const AccountFormResult checked = checkAccountForm(command.fields);
  if (!checked.ok()) return formRefused(checked.errorKey);
  if (command.id.empty()) {
    // The new account is kept in a local because its id is needed twice: in the saved document and
    // in the answer, where the caller learns it.
    const Account account = createAccount(*checked.values, context);
    return outcomeOf(document, saveAccount(document, account, context),
                     historyText("addAccount", {{"name", std::string(account.name)}}),
                     std::string(account.id));
  }
  const Account* stored = accountById(document, command.id);
  // An edit of a missing account is an error, whereas deleting one or setting its balance changes
  // nothing.
  if (stored == nullptr) return invalid("no account has this id");
  // Starts from the stored account and not from the form alone, since the edit needs both the old
  // record and the checked values.
  const Account edited = applyAccountEdit(*stored, *checked.values, context);
  return outcomeOf(document, saveAccount(document, edited, context),
                   historyText("editAccount", {{"name", std::string(edited.name)}}), command.id);
}

Draft applyDeleteAccount(const AppData& document, const DeleteAccountCommand& command,
                         const ChangeContext& context) {
  // The account is fetched first because the history text needs its name. A second delete of the
  // same id finds nothing and ends as unchanged.
  const Account* account = accountById(document, command.id);
  if (account == nullptr) return unchanged();
  return outcomeOf(document, deleteAccount(document, command.id, context),
                   historyText("deleteAccount", {{"name", std::string(account->name)}}));
}

Draft applySetInitialBalance(const AppData& document, const SetInitialBalanceCommand& command,
                             const ChangeContext& context) {
  // The amount in cents is only a starting value: when a text was given, its parsed amount
  // replaces it, and a text that does not parse ends the command without falling back to the
  // cents.
  Cents amount = command.amount;
  if (command.text) {
    // Typed text that is not an amount is dropped, as inline edits drop it.
    const std::optional<Cents> typed = parseTypedAmount(*command.text);
    if (!typed) return unchanged();
    amount = *typed;
  }
  const Account* account = accountById(document, command.id);
  if (account == nullptr) return unchanged();
  return outcomeOf(document, setInitialBalance(document, command.id, amount, context),
                   historyText("initialBalance", {{"name", std::string(account->name)}}));
}

}  // namespace

const CommandDescriptor<SaveAccountCommand>& SaveAccountCommand::descriptor() {
  using C = SaveAccountCommand;
  // A function-local static is built once, on the first call, and later calls return the same
  // object, so the reference stays valid until the program's static objects are destroyed.
  static const CommandDescriptor<C> descriptor{
      .name = "saveAccount",
      .summary =
          "Saves the account dialog: creates the account when `id` is empty "
          "(absent: add), else edits it; answers the account's `id`. The texts "
          "are as typed; `credit` is read for a credit account (missing members "
          "count as \"\"). The first failed check is refused: `nameRequired`, "
          "`bankRequired`, `invalidAmount`, `amountPositive`, `invalidRate`, "
          "`invalidInstallments`, `dateRequired`. `bankId` must be a bank of the "
          "catalogue (or the one the edited account already holds); editing an "
          "unknown id, an unknown `accountType`, and a `credit` or `savings` "
          "member that is not an object (or holds a member that is not a text) "
          "are bad requests.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("id", text(), &C::id),
                 field<C>("name", text(), &C::fields, &AccountFormFields::name),
                 customField<C>("bankId", "string", true, readBankId),
                 field<C>("accountType", accountType(), &C::fields,
                          &AccountFormFields::accountType),
                 field<C>("iban", text(), &C::fields, &AccountFormFields::iban),
                 field<C>("initialBalance", text(), &C::fields, &AccountFormFields::initialBalance),
                 field<C>("credit", creditFields(), &C::fields, &AccountFormFields::credit),
                 field<C>("savings", savingsFields(), &C::fields, &AccountFormFields::savings)},
      .labels = {"addAccount", "editAccount"},
      .apply = applySaveAccount};
  return descriptor;
}

const CommandDescriptor<DeleteAccountCommand>& DeleteAccountCommand::descriptor() {
  using C = DeleteAccountCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "deleteAccount",
      .summary =
          "Deletes the account with its operations, recurring operations, "
          "budgets, month additions and situation entries.",
      .fields = {field<C>("id", idText("id must name an account"), &C::id)},
      .labels = {"deleteAccount"},
      .apply = applyDeleteAccount};
  return descriptor;
}

const CommandDescriptor<SetInitialBalanceCommand>& SetInitialBalanceCommand::descriptor() {
  using C = SetInitialBalanceCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "setInitialBalance",
      .summary =
          "Sets the opening balance, as typed (`text`) or in cents (`amount`, "
          "read when `text` is missing). A text that is not an amount, the "
          "balance the account already has, and an unknown or credit account "
          "change nothing.",
      .fields = {field<C>("id", calepa::text(), &C::id),
                 customField<C>("text", "string", true,
                                [](const FieldInput& in, C& command) {
                                  // Tests for presence, not content: a body with "text": "" still
                                  // sets command.text, so apply parses the empty text and the
                                  // amount in cents is ignored.
                                  if (in.body.find(in.name) != nullptr) {
                                    command.text = textArgument(in);
                                  }
                                }),
                 customField<C>("amount", "number", true,
                                [](const FieldInput& in, C& command) {
                                  // Depends on the text field being listed before this one. With a
                                  // text present the amount is not even read, so a malformed
                                  // amount beside it causes no bad request.
                                  if (!command.text) command.amount = centsArgument(in);
                                })},
      .labels = {"initialBalance"},
      .apply = applySetInitialBalance};
  return descriptor;
}

}  // namespace calepa
