#pragma once

// A view route is one entry of the route table: the view's name (its key in
// the table), what it shows, its parameters, each with a typed decoder, and the
// function that builds the model from the decoded parameters and the store's
// snapshot. The router decodes every parameter before it builds, so that a
// month, its default and its parsing are written once; the page's types and
// the API docs of the view parameters are generated from the same entries
// (host/tools/contract_views.cpp).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/json.h"
#include "core/month.h"

namespace calepa {

struct AppSnapshot;
struct RouteContext;

enum class ViewParamKind : std::uint8_t {
  Text,     // any text; missing counts as ""
  Id,       // a record's id, sent by the page; missing counts as ""
  Account,  // the id of an account the document holds, else a bad request
  Choice,   // one of `choices`; an empty text takes `fallback`, else is refused
  Month,    // a month YYYY-MM; an empty text takes the month's default
  Count,    // a whole number; missing or below 1: `countFallback`
};

enum class MonthDefault : std::uint8_t {
  Current,  // the current month
  SameAs,   // the decoded value of the month parameter `sameAs`, declared before
  None,     // no month
};

struct ViewParam {
  std::string name;
  ViewParamKind kind = ViewParamKind::Text;
  // What the parameter says, for the API docs and the page's types.
  std::string description = {};
  std::vector<std::string> choices = {};
  std::optional<std::string> fallback = {};
  MonthDefault monthDefault = MonthDefault::Current;
  std::string sameAs = {};
  std::size_t countFallback = 0;
};

// The parameters' decoders, by what they read.
namespace param {
ViewParam text(std::string name, std::string description);
ViewParam id(std::string name, std::string description);
ViewParam account(std::string name, std::string description);
// `fallback` "" lets an empty text through as itself.
ViewParam choice(std::string name, std::vector<std::string> choices,
                 std::optional<std::string> fallback, std::string description);
ViewParam month(std::string name, std::string description);
ViewParam monthOr(std::string name, std::string sameAs, std::string description);
ViewParam optionalMonth(std::string name, std::string description);
ViewParam count(std::string name, std::size_t fallback, std::string description);
}  // namespace param

// The decoded parameters of one request, by name. Asking a parameter the
// route does not declare, or as another kind, is a fault of the route
// (std::logic_error).
class ViewArgs {
 public:
  using Value = std::variant<std::string, std::optional<Month>, std::size_t>;

  const std::string& text(std::string_view name) const;
  Month month(std::string_view name) const;
  std::optional<Month> optionalMonth(std::string_view name) const;
  std::size_t count(std::string_view name) const;

  void reserve(std::size_t count) { values_.reserve(count); }
  void set(std::string name, Value value) {
    values_.emplace_back(std::move(name), std::move(value));
  }

 private:
  const Value& value(std::string_view name) const;
  // In the route's order; a view has a few parameters, looked up by name.
  std::vector<std::pair<std::string, Value>> values_;
};

// What a view is built from besides its parameters: one snapshot of the
// store, today's date and month, each read once when first asked, and the
// context for what is not in the snapshot (the session's history, the
// backups, the local store).
class ViewScope {
 public:
  explicit ViewScope(RouteContext& context);
  // A scope whose today is given (YYYY-MM-DD).
  ViewScope(RouteContext& context, std::string today);
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;
  ~ViewScope();

  RouteContext& context;

  const AppSnapshot& snapshot() const;
  // Whether the snapshot was taken: the model is of its revision.
  bool hasSnapshot() const { return snapshot_ != nullptr; }
  const std::string& today() const;
  Month currentMonth() const;

 private:
  mutable std::unique_ptr<const AppSnapshot> snapshot_;
  mutable std::optional<std::string> today_;
};

// Builds the model; the router adds the snapshot's "revision" when the model
// has none. Throws BadRequest for inputs no decoder can refuse alone.
using ViewBuild = std::function<Json(const ViewArgs& args, const ViewScope& scope)>;

struct ViewRoute {
  // What the view shows, one sentence for the API docs.
  std::string summary = {};
  std::vector<ViewParam> params = {};
  ViewBuild build = {};
  // The month parameter whose neighbours the month navigator's buttons go to:
  // the router adds them to the model as "previousMonth" and "nextMonth".
  std::string navigatorMonth = {};
};

// The parameters of the query, decoded in their order; BadRequest for the
// first that does not read.
ViewArgs decodeViewArgs(const std::vector<ViewParam>& params, std::string_view query,
                        const ViewScope& scope);

}  // namespace calepa
