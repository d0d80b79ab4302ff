/*
 * Answers HTTP requests by path: those under /api/ go to the API, the rest to the embedded assets.
 * In browser mode the Host and token checks come before any of that work. The API serves views,
 * commands, page dialogs and an event stream. Views and commands come from the route table, and a
 * command that moved the store's revision can carry back fresh models of the views on screen,
 * built by the same code as a single view request. Handlers report bad arguments by throwing, and
 * the API methods turn those exceptions into replies.
 */
#include "host/router.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include "core/month.h"
#include "core/texts.h"
#include "host/page_dialogs.h"
#include "host/random.h"
#include "storage/app_store.h"
#include "storage/local_store.h"

namespace calepa {
namespace {

constexpr std::string_view kApiPrefix = "/api/";

Json revisionJson(std::uint64_t revision) { return Json(static_cast<std::int64_t>(revision)); }

Json dialogJson(const PendingDialog& dialog) {
  JsonArray extensions;
  for (const auto& extension : dialog.extensions) extensions.emplace_back(extension);
  return Json(JsonObject{{"id", dialog.id},
                         {"kind", dialog.kind},
                         {"title", dialog.title},
                         {"proposedName", dialog.proposedName},
                         {"filterName", dialog.filterName},
                         {"extensions", std::move(extensions)}});
}

// The member set where it stands, or appended, as Json::with sets it.
void setMember(JsonObject& members, std::string_view name, Json value) {
  for (JsonMember& member : members) {
    if (member.first == name) {
      member.second = std::move(value);
      return;
    }
  }
  members.emplace_back(JsonName(name), std::move(value));
}

// HEAD takes the same path as GET, so the response built here has a body for both.
bool isGet(const HttpRequest& request) {
  return request.method == "GET" || request.method == "HEAD";
}

}  // namespace

std::string storedThemeMode(const LocalStore& local) {
  std::optional<std::string> mode = local.get(kThemeKey);
  if (mode && (*mode == "light" || *mode == "dark" || *mode == "system")) return *mode;
  return "system";
}

std::size_t characterCount(std::string_view text) {
  // Every byte but the continuation bytes (10xxxxxx) starts a character.
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // For example "é" is the bytes C3 A9: C3 masks to C0 and counts, A9 masks to 80 and does not,
    // which gives one character.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string stringArgument(const Json& body, std::string_view name, std::string fallback) {
  const Json* value = body.find(name);
  // Only an absent member gives the fallback. One that is present but null fails the string check
  // below.
  if (value == nullptr) return fallback;
  if (!value->isString()) throw BadRequest(std::string(name) + " must be a string");
  const std::string_view text = value->asString();
  // A text never has more characters than bytes, so one of at most 1000 bytes passes without being
  // counted. A text of 1500 bytes made of two-byte letters is counted, found to have 750
  // characters, and passes too.
  if (text.size() > kMaxTextCharacters && characterCount(text) > kMaxTextCharacters) {
    throw TextTooLong(std::string(name) + " is too long");
  }
  return std::string(text);
}

bool boolArgument(const Json& body, std::string_view name, bool fallback) {
  const Json* value = body.find(name);
  if (value == nullptr) return fallback;
  if (!value->isBool()) throw BadRequest(std::string(name) + " must be a boolean");
  return value->asBool();
}

double numberArgument(const Json& body, std::string_view name, double fallback) {
  const Json* value = body.find(name);
  if (value == nullptr) return fallback;
  // Only the type is checked; sign, range and whole numbers are left to the caller.
  if (!value->isNumber()) throw BadRequest(std::string(name) + " must be a number");
  return value->asNumber();
}

HttpResponse jsonResponse(int status, const Json& body) {
  HttpResponse response;
  response.status = status;
  response.contentType = "application/json; charset=utf-8";
  // Replies change with the document, so no cache may keep one and hand it out later.
  response.headers.emplace_back("Cache-Control", "no-store");
  response.body = writeJson(body);
  return response;
}

HttpResponse errorResponse(int status, std::string_view code, std::string_view message) {
  return jsonResponse(status, Json(JsonObject{{"ok", false}, {"code", code}, {"error", message}}));
}

// The references in the context, the dialogs pointer and the asset span are kept without
// ownership: what they refer to must outlive the router.
Router::Router(RouteTable routes, RouteContext context, PageDialogs* dialogs,
               std::span<const EmbeddedAsset> assets, RouterOptions options)
    : routes_(std::move(routes)),
      context_(context),
      dialogs_(dialogs),
      assets_(assets),
      options_(std::move(options)) {}

// As this is noexcept, an exception that escaped would end the process. Building the error reply
// can itself throw, hence the inner try. If it does, or if what was thrown is not a
// std::exception, the code falls through to a bare 500 with no body.
HttpResponse Router::handle(const HttpRequest& request) noexcept {
  try {
    return route(request);
  } catch (const std::exception& error) {
    try {
      return errorResponse(500, "internal", error.what());
    } catch (...) {
    }
  } catch (...) {
  }
  HttpResponse response;
  response.status = 500;
  return response;
}

HttpResponse Router::route(const HttpRequest& request) {
  const bool isApi = request.path.starts_with(kApiPrefix);
  if (options_.transport == Transport::Browser) {
    // Two values of one of these would let the checks below and a proxy in
    // between read different ones: such a request is refused outright.
    for (std::string_view name : {"host", "x-calepa-token"}) {
      // Names are compared as they stand, so this counts headers whose names are held in lower
      // case.
      if (std::count_if(request.headers.begin(), request.headers.end(),
                        [&](const auto& header) { return header.first == name; }) > 1) {
        return errorResponse(400, "bad-request", "repeated " + std::string(name) + " header");
      }
    }
    // Another Host means another site reached us through its own name (DNS
    // rebinding); a missing or wrong token means a page that is not ours.
    const std::string* host = request.header("host");
    if (host == nullptr || *host != options_.host) {
      return errorResponse(403, "forbidden", "wrong Host header");
    }
    // Assets need only the right Host, because a browser loading a page by its address cannot add
    // a custom header. The token is asked for once the page calls the API.
    if (isApi) {
      const std::string* token = request.header("x-calepa-token");
      // Compared in constant time so that the delay of the reply does not tell how much of a wrong
      // token matched.
      if (token == nullptr || !constantTimeEquals(*token, options_.token)) {
        return errorResponse(403, "forbidden", "missing or wrong token");
      }
    }
  }
  return isApi ? api(request) : asset(request);
}

HttpResponse Router::asset(const HttpRequest& request) {
  if (!isGet(request)) return errorResponse(405, "method-not-allowed", "assets are read-only");
  // The window's page finds its boot answer in itself, which saves a request
  // at start. The browser mode's page, served to anyone who connects, asks
  // for it with its token.
  std::function<std::string()> pageBoot;
  // Passed as a function, so the boot answer is built only when it is called. In browser mode the
  // function stays empty.
  if (options_.transport == Transport::Desktop) pageBoot = [this] { return boot().body; };
  const std::string* acceptEncoding = request.header("accept-encoding");
  std::optional<AssetReply> reply =
      serveAsset(assets_, request.path, acceptEncoding && acceptsBrotli(*acceptEncoding),
                 storedThemeMode(context_.local), pageBoot);
  if (!reply) {
    HttpResponse response;
    response.status = 404;
    response.contentType = "text/plain; charset=utf-8";
    response.body = "not found\n";
    return response;
  }
  HttpResponse response;
  response.contentType = reply->mediaType;
  response.body = std::move(reply->body);
  if (reply->brotli) response.headers.emplace_back("Content-Encoding", "br");
  // Sent for uncompressed bodies too: a shared cache must know that the same path can have another
  // encoding, or it could give Brotli to a client that cannot read it.
  response.headers.emplace_back("Vary", "Accept-Encoding");
  // An immutable asset may be reused for 31536000 seconds, that is 365 days, without asking again.
  // For the others, "no-cache" lets a browser store the reply but makes it check with the server
  // before each reuse.
  response.headers.emplace_back(
      "Cache-Control", reply->immutable ? "public, max-age=31536000, immutable" : "no-cache");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  response.headers.emplace_back("Content-Security-Policy", std::string(kContentSecurityPolicy));
  return response;
}

HttpResponse Router::api(const HttpRequest& request) {
  std::string_view rest = std::string_view(request.path).substr(kApiPrefix.size());
  // Matches a prefix followed by exactly one non-empty path segment: "views/settings" gives the
  // name "settings", while "views/" and "views/a/b" do not match and end as 404. The name may be
  // written even when the result is false, so read it only after true. It points into request.path
  // and copies nothing.
  auto under = [&](std::string_view prefix, std::string_view& name) {
    if (!rest.starts_with(prefix)) return false;
    name = rest.substr(prefix.size());
    return !name.empty() && name.find('/') == std::string_view::npos;
  };
  std::string_view name;
  if (rest == "boot" || rest == "revision") {
    if (!isGet(request)) return errorResponse(405, "method-not-allowed", "use GET");
    if (rest == "boot") return boot();
    return jsonResponse(200,
                        Json(JsonObject{{"revision", revisionJson(context_.store.revision())}}));
  }
  if (under("views/", name)) {
    if (!isGet(request)) return errorResponse(405, "method-not-allowed", "use GET");
    return view(name, request);
  }
  if (under("commands/", name)) {
    if (request.method != "POST") return errorResponse(405, "method-not-allowed", "use POST");
    return command(name, request);
  }
  // "dialogs" has 7 letters, so the method receives an empty text for the list, or "/" and the
  // identifier for an answer.
  if (rest == "dialogs" || rest.starts_with("dialogs/")) return dialogs(rest.substr(7), request);
  // The window's page hears the host through a script message instead.
  if (rest == "events" && options_.transport == Transport::Browser) {
    if (!isGet(request)) return errorResponse(405, "method-not-allowed", "use GET");
    return events();
  }
  return errorResponse(404, "not-found", "unknown API path");
}

// Server-sent events: the revision at once, then each time it moves, also
// when no request of the page moved it (a save failing in the background, a
// file diverted because it changed elsewhere), so that the page redraws. A
// comment now and then finds a page that went away.
HttpResponse Router::events() {
  HttpResponse response;
  response.contentType = "text/event-stream; charset=utf-8";
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  AppStore& store = context_.store;
  // This only stores the function. The transport runs it once handle has returned, outside its try
  // block. It captures the store by reference and not the router, so the store must outlive the
  // stream.
  response.stream = [&store](const StreamWrite& write, const std::function<bool()>& ended) {
    constexpr auto kWait = std::chrono::milliseconds(500);
    // 30 quiet waits of 500 ms put a comment on the line about every 15 seconds.
    constexpr int kWaitsBetweenComments = 30;
    // The value sent first is also the one compared against, so a change made while that first
    // message is being written still shows up as a difference in the loop.
    std::uint64_t known = store.revision();
    // The retry field asks the browser to wait 1000 ms before it reconnects after a lost stream. A
    // false result from write ends the stream, here and below.
    if (!write("retry: 1000\ndata: " + std::to_string(known) + "\n\n")) return;
    int quiet = 0;
    while (!ended()) {
      const std::uint64_t now = store.waitForRevision(known, kWait);
      // Only the latest revision is sent: if the store went from 5 to 8 between two looks, the
      // page gets one message, 8.
      if (now != known) {
        known = now;
        quiet = 0;
        if (!write("data: " + std::to_string(known) + "\n\n")) return;
      } else if (++quiet == kWaitsBetweenComments) {
        quiet = 0;
        // In an event stream a line that starts with a colon is a comment, which the browser reads
        // without raising an event.
        if (!write(":\n\n")) return;
      }
    }
  };
  return response;
}

// In desktop mode asset places the body of this same response in the page, so a new member here
// reaches both modes.
HttpResponse Router::boot() {
  return jsonResponse(
      200, Json(JsonObject{
               {"texts", textCatalogue()},
               {"themeMode", storedThemeMode(context_.local)},
               {"platform", options_.transport == Transport::Desktop ? "desktop" : "browser"},
               {"revision", revisionJson(context_.store.revision())},
           }));
}

std::optional<Json> Router::viewModel(std::string_view name, std::string_view query) {
  auto found = routes_.views.find(name);
  if (found == routes_.views.end()) return std::nullopt;
  // A view that reads no snapshot answers the revision of the request's start.
  const std::uint64_t before = context_.store.revision();
  const ViewScope scope(context_);
  const ViewRoute& route = found->second;
  const ViewArgs args = decodeViewArgs(route.params, query, scope);
  Json model = route.build(args, scope);
  const bool hasRevision = model.find("revision") != nullptr;
  // A model that already has its revision and needs no month navigation is returned as built,
  // without copying its members.
  if (route.navigatorMonth.empty() && hasRevision) return model;
  // The navigator's months and the revision, added in one copy of the members.
  JsonObject members = model.asObject();
  members.reserve(members.size() + 3);
  if (!route.navigatorMonth.empty()) {
    // navigatorMonth names the view's own parameter that holds the month on screen. The neighbours
    // are worked out from the decoded value, so January leads back to December of the year before.
    const Month month = args.month(route.navigatorMonth);
    setMember(members, "previousMonth", Json(month.previous().key()));
    setMember(members, "nextMonth", Json(month.next().key()));
  }
  // A snapshot's revision is exactly that of the data shown. Without a snapshot, the older value
  // is the one to give: if the store moves from 7 to 8 during the build, the model says 7, and the
  // page can tell that 8 is newer. Reading the revision here instead could label old data as 8.
  if (!hasRevision) {
    setMember(members, "revision",
              revisionJson(scope.hasSnapshot() ? scope.snapshot().revision : before));
  }
  model = Json(std::move(members));
  return model;
}

HttpResponse Router::view(std::string_view name, const HttpRequest& request) {
  std::optional<Json> model;
  try {
    model = viewModel(name, request.query);
  } catch (const BadRequest& error) {
    return errorResponse(400, "bad-request", error.what());
  }
  if (!model) return errorResponse(404, "bad-request", "unknown view");
  return jsonResponse(200, *model);
}

Json Router::shownViews(std::string_view wanted) {
  JsonObject models;
  // The limit counts models built, so keys that are empty, unknown or refused do not use it up.
  while (!wanted.empty() && models.size() < kMaxShownViews) {
    // Traced with "a?x=1 b": the first key is "a?x=1", split into the name "a" and the query
    // "x=1", and "b" remains. The next round finds no space and no question mark, so the name is
    // "b", the query is empty and the loop ends.
    const std::size_t space = wanted.find(' ');
    const std::string_view key = wanted.substr(0, space);
    wanted = space == std::string_view::npos ? std::string_view() : wanted.substr(space + 1);
    // Two spaces in a row give an empty key. The text has already been moved past it, so skipping
    // it still makes progress.
    if (key.empty()) continue;
    const std::size_t mark = key.find('?');
    const std::string_view name = key.substr(0, mark);
    const std::string_view query =
        mark == std::string_view::npos ? std::string_view() : key.substr(mark + 1);
    try {
      if (std::optional<Json> model = viewModel(name, query)) {
        // Stored under the whole key, query included, so that one view shown with two different
        // queries gives two entries the page can tell apart.
        models.emplace_back(std::string(key), std::move(*model));
      }
    } catch (const BadRequest&) {
      // Left out: the page reads that view itself and shows its failure.
    }
  }
  return Json(std::move(models));
}

HttpResponse Router::command(std::string_view name, const HttpRequest& request) {
  auto found = routes_.commands.find(name);
  if (found == routes_.commands.end()) return errorResponse(404, "bad-request", "unknown command");
  // Another program writes this data folder: nothing asked here can be kept.
  if (context_.store.readOnly()) {
    return errorResponse(409, "read-only", translate("settings.readOnlyRefused"));
  }
  // An empty body counts as an object without members, which lets commands without arguments, such
  // as undo, be posted bare.
  Json body = Json(JsonObject{});
  if (!request.body.empty()) {
    try {
      body = parseJson(request.body);
    } catch (const JsonSyntaxError& error) {
      return errorResponse(400, "bad-request", std::string("malformed JSON: ") + error.what());
    }
    if (!body.isObject()) return errorResponse(400, "bad-request", "the body must be an object");
  }
  // Taken before the handler runs; the comparison further down uses it to tell whether the
  // document moved.
  const std::uint64_t before = context_.store.revision();
  Json reply;
  try {
    reply = found->second(body, context_);
  } catch (const BadRequest& error) {
    return errorResponse(400, "bad-request", error.what());
  } catch (const TextTooLong&) {
    // Has status 200 and "ok": false like any refused form, so the page can show the text beside
    // the form instead of treating the request as broken.
    return jsonResponse(200, Json(JsonObject{{"ok", false},
                                             {"code", "textTooLong"},
                                             {"error", translate("errors.textTooLong")}}));
  } catch (const NotSavedError&) {
    // The disk refuses everything: the change was taken back, and the storage
    // card says where things stand.
    return errorResponse(507, "not-saved", translate("settings.changeNotSaved"));
  }
  // The steps below need an object. Any other value from a handler is dropped and replaced by an
  // empty one.
  if (!reply.isObject()) reply = Json(JsonObject{});
  // Added only when missing, so the "ok": false of a refused form survives.
  if (reply.find("ok") == nullptr) reply = reply.with("ok", true);
  if (reply.find("revision") == nullptr) {
    reply = reply.with("revision", revisionJson(context_.store.revision()));
  }
  // The views the page shows, of the new revision, so that a change costs
  // the page one request instead of one more per view.
  const std::string* wanted = request.header("x-calepa-views");
  // With the revision unmoved, as after a refused form, the views on screen are still current and
  // are not built again.
  if (wanted != nullptr && context_.store.revision() != before) {
    reply = reply.with("views", shownViews(*wanted));
  }
  return jsonResponse(200, reply);
}

// rest is either empty, to read the pending dialog, or a slash and an identifier, to answer it.
HttpResponse Router::dialogs(std::string_view rest, const HttpRequest& request) {
  if (rest.empty()) {
    if (!isGet(request)) return errorResponse(405, "method-not-allowed", "use GET");
    // Without a dialog service the reply is the same as when nothing is waiting: "dialog" is null.
    std::optional<PendingDialog> pending = dialogs_ ? dialogs_->pending() : std::nullopt;
    return jsonResponse(200, Json(JsonObject{{"dialog", pending ? dialogJson(*pending) : Json()}}));
  }
  // Drops the leading slash: "/ab" gives "ab", and a lone "/" gives an empty identifier, refused
  // below.
  std::string id(rest.substr(1));
  if (id.empty() || id.find('/') != std::string::npos) {
    return errorResponse(404, "not-found", "unknown API path");
  }
  if (request.method != "POST") return errorResponse(405, "method-not-allowed", "use POST");
  Json body;
  try {
    // Unlike in command, an empty body is not read as an empty object: an answer must say either
    // path or cancelled.
    body = parseJson(request.body);
  } catch (const JsonSyntaxError& error) {
    return errorResponse(400, "bad-request", std::string("malformed JSON: ") + error.what());
  }
  if (!body.isObject()) return errorResponse(400, "bad-request", "the body must be an object");
  std::optional<std::string> path;
  bool replace = false;
  try {
    bool cancelled = boolArgument(body, "cancelled");
    replace = boolArgument(body, "replace");
    const Json* pathValue = body.find("path");
    // A cancellation leaves path empty, which is how answer recognises it; a path sent along with
    // cancelled true is ignored.
    if (!cancelled) {
      if (pathValue == nullptr || !pathValue->isString()) {
        throw BadRequest("path must be a string, or cancelled true");
      }
      path = pathValue->asString();
    }
  } catch (const BadRequest& error) {
    return errorResponse(400, "bad-request", error.what());
  }
  // Without a dialog service nothing can be waiting, so any answer gets the 409 at the end.
  DialogAnswer outcome = dialogs_ ? dialogs_->answer(id, path, replace) : DialogAnswer::NotPending;
  switch (outcome) {
    case DialogAnswer::Accepted:
      return jsonResponse(200, Json(JsonObject{{"ok", true}}));
    case DialogAnswer::InvalidPath:
      return errorResponse(400, "bad-request", "the path must be absolute");
    case DialogAnswer::ExistingFile:
      // The page asks the user, then answers again with replace true.
      return errorResponse(409, "file-exists", "the file exists: answer with replace true");
    case DialogAnswer::NotPending:
      break;
  }
  return errorResponse(409, "no-such-dialog", "no dialog of that id is waiting for an answer");
}

}  // namespace calepa
