/*
 * Turns a request's query into typed arguments by following the route's parameter declarations,
 * and supplies the snapshot and date that views are built from. The functions in param only fill
 * in declarations; decodeViewArgs walks them in order, picks a decoder by kind and stores each
 * result in ViewArgs under its name. Order matters, since a month may default to one decoded
 * before it. Unreadable input ends in BadRequest, while a route asking for an undeclared name or
 * the wrong type gets std::logic_error. ViewScope keeps what it first reads, so decoding and
 * building see the same state.
 */
#include "host/view_route.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/clock.h"
#include "host/http.h"
#include "host/route_helpers.h"
#include "host/router.h"
#include "storage/app_store.h"

namespace calepa {
namespace param {

ViewParam text(std::string name, std::string description) {
  return {
      .name = std::move(name), .kind = ViewParamKind::Text, .description = std::move(description)};
}

ViewParam id(std::string name, std::string description) {
  return {
      .name = std::move(name), .kind = ViewParamKind::Id, .description = std::move(description)};
}

ViewParam account(std::string name, std::string description) {
  return {.name = std::move(name),
          .kind = ViewParamKind::Account,
          .description = std::move(description)};
}

// Without a fallback, an empty text is refused unless it is itself among the choices.
ViewParam choice(std::string name, std::vector<std::string> choices,
                 std::optional<std::string> fallback, std::string description) {
  return {.name = std::move(name),
          .kind = ViewParamKind::Choice,
          .description = std::move(description),
          .choices = std::move(choices),
          .fallback = std::move(fallback)};
}

ViewParam month(std::string name, std::string description) {
  return {.name = std::move(name),
          .kind = ViewParamKind::Month,
          .description = std::move(description),
          .monthDefault = MonthDefault::Current};
}

// `sameAs` must name a month parameter placed earlier in the route's list; otherwise decoding an
// empty text throws std::logic_error.
ViewParam monthOr(std::string name, std::string sameAs, std::string description) {
  return {.name = std::move(name),
          .kind = ViewParamKind::Month,
          .description = std::move(description),
          .monthDefault = MonthDefault::SameAs,
          .sameAs = std::move(sameAs)};
}

ViewParam optionalMonth(std::string name, std::string description) {
  return {.name = std::move(name),
          .kind = ViewParamKind::Month,
          .description = std::move(description),
          .monthDefault = MonthDefault::None};
}

ViewParam count(std::string name, std::size_t fallback, std::string description) {
  return {.name = std::move(name),
          .kind = ViewParamKind::Count,
          .description = std::move(description),
          .countFallback = fallback};
}

}  // namespace param

const ViewArgs::Value& ViewArgs::value(std::string_view name) const {
  for (const auto& [declared, value] : values_) {
    if (declared == name) return value;
  }
  throw std::logic_error("the view declares no parameter " + std::string(name));
}

ViewScope::ViewScope(RouteContext& context) : context(context) {}

ViewScope::ViewScope(RouteContext& context, std::string today)
    : context(context), today_(std::move(today)) {}

// Defined here because the header only declares AppSnapshot, and destroying the unique_ptr needs
// the complete type.
ViewScope::~ViewScope() = default;

const AppSnapshot& ViewScope::snapshot() const {
  // Taken on first use and kept, so later calls return the same state even if the store has
  // changed since. The reference is good for as long as the scope lives.
  if (!snapshot_) snapshot_ = std::make_unique<const AppSnapshot>(context.store.snapshot());
  return *snapshot_;
}

const std::string& ViewScope::today() const {
  if (!today_) today_ = todayDate(context.clock);
  return *today_;
}

// Derived from today() and not from the clock, so that the day and the month agree even when
// midnight passes during the request. A given today must be a date Month::ofDate can read, as the
// result is dereferenced directly.
Month ViewScope::currentMonth() const { return *Month::ofDate(today()); }

// Serves the Text, Id, Account and Choice kinds alike, since all four are stored as strings. The
// reference points into these arguments.
const std::string& ViewArgs::text(std::string_view name) const {
  const auto* text = std::get_if<std::string>(&value(name));
  if (text == nullptr) throw std::logic_error(std::string(name) + " is not a text parameter");
  return *text;
}

std::optional<Month> ViewArgs::optionalMonth(std::string_view name) const {
  const auto* month = std::get_if<std::optional<Month>>(&value(name));
  if (month == nullptr) throw std::logic_error(std::string(name) + " is not a month parameter");
  return *month;
}

// For months that have a default; a route declaring optionalMonth must read it with
// optionalMonth(), because an empty one throws here.
Month ViewArgs::month(std::string_view name) const {
  const std::optional<Month> month = optionalMonth(name);
  if (!month) throw std::logic_error(std::string(name) + " is a month that may be missing");
  return *month;
}

std::size_t ViewArgs::count(std::string_view name) const {
  const auto* count = std::get_if<std::size_t>(&value(name));
  if (count == nullptr) throw std::logic_error(std::string(name) + " is not a count parameter");
  return *count;
}

namespace {

// `"a", "b" or "c"`, and `or empty` when an empty text is taken as itself.
std::string choicesText(const ViewParam& param) {
  std::vector<std::string> quoted;
  for (const std::string& choice : param.choices) quoted.push_back("\"" + choice + "\"");
  if (param.fallback && param.fallback->empty()) quoted.emplace_back("empty");
  std::string text;
  for (std::size_t i = 0; i < quoted.size(); ++i) {
    // With three choices, the second is preceded by ", " and the third, being the last, by " or ".
    if (i > 0) text += i + 1 == quoted.size() ? " or " : ", ";
    text += quoted[i];
  }
  return text;
}

std::string decodeChoice(const ViewParam& param, std::string text) {
  // The fallback is returned without being checked against the choices, which is how "" can stand
  // for itself.
  if (text.empty() && param.fallback) return *param.fallback;
  if (std::find(param.choices.begin(), param.choices.end(), text) == param.choices.end()) {
    throw BadRequest(param.name + " must be " + choicesText(param));
  }
  return text;
}

std::optional<Month> decodeMonth(const ViewParam& param, const std::string& text,
                                 const ViewArgs& decoded, const ViewScope& scope) {
  if (text.empty()) {
    switch (param.monthDefault) {
      case MonthDefault::Current:
        return scope.currentMonth();
      case MonthDefault::SameAs:
        // Reads the arguments decoded so far; if that month is itself missing, so is this one.
        return decoded.optionalMonth(param.sameAs);
      case MonthDefault::None:
        return std::nullopt;
    }
  }
  std::optional<Month> month = Month::parse(text);
  if (!month) throw BadRequest(param.name + " must be a month YYYY-MM");
  return month;
}

std::size_t decodeCount(const ViewParam& param, const std::string& text) {
  if (text.empty()) return param.countFallback;
  std::int64_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // The whole text must be consumed, so "12x" is refused, as is "+5", because from_chars takes no
  // plus sign.
  if (end != text.data() + text.size() || error == std::errc::invalid_argument) {
    throw BadRequest(param.name + " must be a whole number");
  }
  if (error == std::errc::result_out_of_range) {
    // Numbers too large for 64 bits are not errors: a huge positive one means as many as possible,
    // while a huge negative one is below 1 and takes the fallback.
    return text.front() == '-' ? param.countFallback : std::numeric_limits<std::size_t>::max();
  }
  // Both "0" and "-3" give the fallback, while "25" gives 25.
  return count < 1 ? param.countFallback : static_cast<std::size_t>(count);
}

}  // namespace

ViewArgs decodeViewArgs(const std::vector<ViewParam>& params, std::string_view query,
                        const ViewScope& scope) {
  ViewArgs args;
  args.reserve(params.size());
  for (const ViewParam& param : params) {
    std::string text = queryParameter(query, param.name);
    switch (param.kind) {
      case ViewParamKind::Text:
      case ViewParamKind::Id:
        args.set(param.name, std::move(text));
        break;
      case ViewParamKind::Account:
        // This check takes the scope's snapshot, so hasSnapshot() is true for a view with an
        // account parameter even if its build function never asks for one.
        if (findAccount(*scope.snapshot().data, text) == nullptr) {
          throw BadRequest("no account has this id");
        }
        args.set(param.name, std::move(text));
        break;
      case ViewParamKind::Choice:
        args.set(param.name, decodeChoice(param, std::move(text)));
        break;
      case ViewParamKind::Month:
        // Passes the arguments filled so far, which is why the parameters are decoded in their
        // declared order.
        args.set(param.name, decodeMonth(param, text, args, scope));
        break;
      case ViewParamKind::Count:
        args.set(param.name, decodeCount(param, text));
        break;
    }
  }
  return args;
}

}  // namespace calepa
