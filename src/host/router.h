#pragma once

// The one request router behind both transports: the page's assets, and the
// JSON API of docs/API.md. In browser mode it also checks every request's
// Host header and every API request's token. No exception leaves handle().

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/json.h"
#include "host/assets.h"
#include "host/http.h"
#include "host/view_route.h"

namespace calepa {

class AppStore;
class CeilingsRefresh;
class Clock;
class FileDialogs;
class LocalStore;
class PageDialogs;

// What command and view handlers reach.
struct RouteContext {
  AppStore& store;
  LocalStore& local;
  const Clock& clock;
  // The refresh of the savings ceilings; nullptr where the program has none
  // (the tests of other routes): a refresh then fails.
  CeilingsRefresh* ceilingsRefresh;
  // The open and save dialogs, for the files the user imports and exports;
  // nullptr where the program has none (the tests of other routes).
  FileDialogs* dialogs = nullptr;
};

// Thrown by a handler for arguments of the wrong shape: the request is
// answered 400 with the message, and the handler must have changed nothing.
class BadRequest : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when a text of a command body is longer than any field of a form
// takes (kMaxTextCharacters): the command is answered as a refused form,
// "textTooLong", and changes nothing.
class TextTooLong : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No text a household types (a label, a name, a holder) needs more; longer
// ones are refused before they reach the document.
inline constexpr std::size_t kMaxTextCharacters = 1000;

// The number of characters (code points) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

// A command takes the parsed JSON body (always an object) and answers the
// members of its reply; the router adds "ok" and "revision" when they are
// missing.
using CommandHandler = std::function<Json(const Json& body, RouteContext& context)>;
// The views, by name: each declares its parameters and builds its model from
// them (host/view_route.h).
struct RouteTable {
  std::map<std::string, CommandHandler, std::less<>> commands;
  std::map<std::string, ViewRoute, std::less<>> views;
};

enum class Transport : std::uint8_t { Desktop, Browser };

struct RouterOptions {
  Transport transport = Transport::Desktop;
  // Browser mode only: the per-run token and the Host header value
  // ("127.0.0.1:PORT") that requests must carry.
  std::string token;
  std::string host;
};

// The theme mode stored in the local store: "light", "dark" or "system" (any
// other or missing value).
std::string storedThemeMode(const LocalStore& local);

// Helpers for handlers: the member of that name, checked for its type. A
// missing member gives the fallback; a member of another type throws BadRequest;
// a text over kMaxTextCharacters throws TextTooLong.
std::string stringArgument(const Json& body, std::string_view name, std::string fallback = {});
bool boolArgument(const Json& body, std::string_view name, bool fallback = false);
double numberArgument(const Json& body, std::string_view name, double fallback = 0);

class Router {
 public:
  // `dialogs` is the page-drawn dialog service in browser mode (nullptr in
  // desktop mode, where the dialogs are native and never pending here).
  Router(RouteTable routes, RouteContext context, PageDialogs* dialogs,
         std::span<const EmbeddedAsset> assets, RouterOptions options);

  // The store the routes act on (the window hears its revision through it).
  AppStore& store() { return context_.store; }
  HttpResponse handle(const HttpRequest& request) noexcept;

  const RouterOptions& options() const { return options_; }
  // For a browser-mode server whose port is known only once it is bound.
  void setHost(std::string host) { options_.host = std::move(host); }

 private:
  HttpResponse route(const HttpRequest& request);
  HttpResponse api(const HttpRequest& request);
  HttpResponse asset(const HttpRequest& request);
  HttpResponse boot();
  HttpResponse events();
  HttpResponse command(std::string_view name, const HttpRequest& request);
  HttpResponse view(std::string_view name, const HttpRequest& request);
  // The model of the view of that name for the query (with its revision), or
  // nothing for an unknown view. Throws BadRequest.
  std::optional<Json> viewModel(std::string_view name, std::string_view query);
  // The models of the views named in an X-Calepa-Views header: keys
  // "name?query" separated by spaces, as the page reads them. A view the
  // router does not know or refuses is left out.
  Json shownViews(std::string_view wanted);
  static constexpr std::size_t kMaxShownViews = 8;
  HttpResponse dialogs(std::string_view rest, const HttpRequest& request);

  RouteTable routes_;
  RouteContext context_;
  PageDialogs* dialogs_;
  std::span<const EmbeddedAsset> assets_;
  RouterOptions options_;
};

// The routes of the host itself: the settings view, setTheme and the file
// commands. Features add theirs to the same table.
RouteTable hostRoutes();

// A JSON answer with the given status.
HttpResponse jsonResponse(int status, const Json& body);
// The answer to a bad request: {"ok": false, "code", "error"}.
HttpResponse errorResponse(int status, std::string_view code, std::string_view message);

}  // namespace calepa
