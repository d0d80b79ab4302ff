#include "host/desktop.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "host/assets.h"
#include "host/gtk_dialogs.h"
#include "host/http.h"
#include "host/identity.h"
#include "host/router.h"
#include "storage/app_store.h"

namespace calepa {
namespace {

constexpr const char* kScheme = "calepa";
constexpr const char* kStartUri = "calepa://app/";

// Tells the host when the page first shows visible text (the page keeps its
// screen hidden until its first view is loaded), once that frame is painted.
// The page may also post "ready" itself.
constexpr const char* kDrawnScript = R"js((() => {
  const bridge = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.calepa;
  if (!bridge) return;
  let sent = false;
  const check = () => {
    if (sent || !document.body || document.body.innerText.trim() === "") return;
    sent = true;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => bridge.postMessage("drawn")));
  };
  const observer = new MutationObserver(check);
  observer.observe(document, {childList: true, subtree: true, attributes: true, characterData: true});
  document.addEventListener("DOMContentLoaded", check);
})();)js";

struct DesktopState {
  Router* router;
  std::chrono::steady_clock::time_point started;
  bool loadFinished = false;
  bool pageReady = false;
  bool reported = false;
  long long documentLoadedMs = 0;
  // API calls being answered on threads of their own.
  std::atomic<int> inFlight{0};
  // With CALEPA_STARTUP_TIMES=1, the steps of the start are printed (for
  // bench/tools/window_start.mjs).
  bool printSteps = false;
};

void step(const DesktopState& state, const char* what, std::string_view detail = {}) {
  if (!state.printSteps || state.reported) return;
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - state.started);
  std::fprintf(stderr, "calepa: step %7.1f ms %s%s%.*s\n",
               static_cast<double>(elapsed.count()) / 1000.0, what, detail.empty() ? "" : " ",
               static_cast<int>(detail.size()), detail.empty() ? "" : detail.data());
}

void reportLoaded(DesktopState& state) {
  if (state.reported || !state.loadFinished || !state.pageReady) return;
  step(state, "page loaded and drawn");
  state.reported = true;
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - state.started);
  std::fprintf(
      stderr, "calepa: page affich\u00e9e en %lld ms (document charg\u00e9 \u00e0 %lld ms)\n",
      static_cast<long long>(elapsed.count()), static_cast<long long>(state.documentLoadedMs));
  std::fflush(stderr);
}

HttpRequest readSchemeRequest(WebKitURISchemeRequest* schemeRequest, bool& tooLarge) {
  HttpRequest request;
  const char* method = webkit_uri_scheme_request_get_http_method(schemeRequest);
  request.method = method ? method : "GET";
  const char* uri = webkit_uri_scheme_request_get_uri(schemeRequest);
  // Only the app's own address is routed: another host of the scheme gets
  // no answer but "bad address" (an empty path).
  if (!splitAppUri(uri ? uri : "", request.path, request.query)) request.path.clear();

  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(schemeRequest)) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name;
    const char* value;
    while (soup_message_headers_iter_next(&iter, &name, &value)) {
      std::string lowered(name);
      for (char& c : lowered) c = static_cast<char>(g_ascii_tolower(c));
      // The scheme answer is handed to the page as it is: a compressed body
      // would not be decoded, so the page's accepted encodings are not passed on.
      if (lowered == "accept-encoding") continue;
      request.headers.emplace_back(std::move(lowered), value);
    }
  }
  if (GInputStream* body = webkit_uri_scheme_request_get_http_body(schemeRequest)) {
    char chunk[16384];
    gssize got;
    while ((got = g_input_stream_read(body, chunk, sizeof chunk, nullptr, nullptr)) > 0) {
      // The same bound as the browser mode's: past it the request is refused.
      if (request.body.size() + static_cast<std::size_t>(got) > kMaxRequestBodyBytes) {
        tooLarge = true;
        break;
      }
      request.body.append(chunk, static_cast<std::size_t>(got));
    }
    g_object_unref(body);
  }
  return request;
}

void finishSchemeRequest(WebKitURISchemeRequest* schemeRequest, HttpResponse response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
      body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* schemeResponse =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  std::string reason(reasonPhrase(response.status));
  webkit_uri_scheme_response_set_status(schemeResponse, static_cast<guint>(response.status),
                                        reason.c_str());
  if (!response.contentType.empty()) {
    webkit_uri_scheme_response_set_content_type(schemeResponse, response.contentType.c_str());
  }
  // A response given its own headers takes its media type from them alone:
  // without Content-Type there, every answer reaches the page untyped, and
  // "nosniff" then makes WebKit drop the stylesheet.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.contentType.empty()) {
    soup_message_headers_replace(headers, "Content-Type", response.contentType.c_str());
  }
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(schemeResponse, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(schemeRequest, schemeResponse);
  g_object_unref(schemeResponse);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

struct PendingAnswer {
  WebKitURISchemeRequest* request;
  HttpResponse response;
  const DesktopState* state;
  std::string path;
};

void onSchemeRequest(WebKitURISchemeRequest* schemeRequest, gpointer data) {
  auto* state = static_cast<DesktopState*>(data);
  bool tooLarge = false;
  HttpRequest request = readSchemeRequest(schemeRequest, tooLarge);
  step(*state, "request", request.path);
  if (request.path.empty()) {
    finishSchemeRequest(schemeRequest, errorResponse(400, "bad-request", "bad address"));
    return;
  }
  if (tooLarge) {
    finishSchemeRequest(schemeRequest, errorResponse(413, "bad-request", "request body too large"));
    return;
  }
  if (!request.path.starts_with("/api/")) {
    finishSchemeRequest(schemeRequest, state->router->handle(request));
    return;
  }
  // API calls may wait for a file dialog, which needs this (the main) thread:
  // they are answered from a thread of their own and finished back here.
  g_object_ref(schemeRequest);
  ++state->inFlight;
  std::thread([state, schemeRequest, request = std::move(request)] {
    auto* answer =
        new PendingAnswer{schemeRequest, state->router->handle(request), state, request.path};
    --state->inFlight;
    g_idle_add(
        [](gpointer data) -> gboolean {
          std::unique_ptr<PendingAnswer> answer(static_cast<PendingAnswer*>(data));
          step(*answer->state, "answered", answer->path);
          finishSchemeRequest(answer->request, std::move(answer->response));
          g_object_unref(answer->request);
          return G_SOURCE_REMOVE;
        },
        answer);
  }).detach();
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<DesktopState*>(data);
  if (event == WEBKIT_LOAD_FINISHED) {
    step(*state, "load finished");
    state->loadFinished = true;
    state->documentLoadedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - state->started)
                                  .count();
    reportLoaded(*state);
  }
}

void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* state = static_cast<DesktopState*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  gchar* text = jsc_value_to_string(value);
  if (g_getenv("CALEPA_DEBUG_MESSAGES")) std::fprintf(stderr, "page: %s\n", text);
  if (g_strcmp0(text, "ready") == 0 || g_strcmp0(text, "drawn") == 0) {
    step(*state, "page message", text);
    state->pageReady = true;
    reportLoaded(*state);
  }
  g_free(text);
}

// Only the page's own scheme is shown in the window; other addresses are not
// followed.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
      g_str_has_prefix(uri, "calepa://app/")) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return TRUE;
}

WebKitWebView* onCreateAutomationView(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(onCreateAutomationView), view);
}

// Without a GPU render node (a virtual display, a machine without graphics
// driver), WebKit's DMA-BUF renderer has no device to render on and its
// fallback delays the first frame by a few hundred milliseconds: the web
// process is then told to draw the older way. A value set by the user stays.
void chooseRenderer() {
  if (g_getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr) return;
  bool renderNode = false;
  if (GDir* devices = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(devices)) {
      renderNode = renderNode || g_str_has_prefix(name, "renderD");
    }
    g_dir_close(devices);
  }
  if (!renderNode) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void setWindowIcon(GtkWindow* window) {
  for (const auto& asset : embeddedAssets()) {
    if (asset.path != "/icons/icon-192.png" && asset.path != "/favicon.png") continue;
    std::optional<std::string> png = decompressBrotli(asset.compressed, asset.size);
    if (!png) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
        gtk_window_set_icon(window, pixbuf);
      }
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return;
  }
}

// A move of the revision told to the page, which redraws: the store may move
// it on another thread (a save failing in the background), so the message is
// sent from the main loop.
struct RevisionPush {
  WebKitWebView* view;  // referenced until the message is sent
  std::uint64_t revision;
};

gboolean pushRevision(gpointer data) {
  std::unique_ptr<RevisionPush> push(static_cast<RevisionPush*>(data));
  // A view whose window is closed is left alone.
  if (g_object_get_data(G_OBJECT(push->view), "calepa-closed") == nullptr) {
    const std::string script = "window.calepaHostRevision && window.calepaHostRevision(" +
                               std::to_string(push->revision) + ");";
    webkit_web_view_evaluate_javascript(push->view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        nullptr, nullptr);
  }
  g_object_unref(push->view);
  return G_SOURCE_REMOVE;
}

}  // namespace

int runDesktop(WindowStart& start) {
  DesktopState state{nullptr, start.started};
  state.printSteps = g_strcmp0(g_getenv("CALEPA_STARTUP_TIMES"), "1") == 0;
  step(state, "desktop module loaded");
  chooseRenderer();
  if (!gtk_init_check(start.argc, start.argv)) return kNoDisplay;
  step(state, "display opened");
  g_set_prgname(kIdentifier);
  g_set_application_name(kProductName);
  GtkFileDialogs dialogs;

  WebKitWebContext* context = nullptr;
  if (start.webDataDirectory.empty()) {
    context = webkit_web_context_new();
  } else {
    const std::string data = start.webDataDirectory + "/data";
    const std::string cache = start.webDataDirectory + "/cache";
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
  }
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_register_uri_scheme(context, kScheme, onSchemeRequest, &state, nullptr);

  step(state, "web context made");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::calepa", G_CALLBACK(onScriptMessage), &state);
  webkit_user_content_manager_register_script_message_handler(content, "calepa");
  WebKitUserScript* drawn =
      webkit_user_script_new(kDrawnScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, drawn);
  webkit_user_script_unref(drawn);

  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "is-controlled-by-automation", start.automation, nullptr));
  if (start.automation) {
    // The driver's session drives the one window there is.
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(onAutomationStarted), view);
  }
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, g_getenv("CALEPA_DEVTOOLS") != nullptr);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), &state);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);

  step(state, "web view made");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), kProductName);
  gtk_window_set_role(GTK_WINDOW(window), "main");
  gtk_window_set_default_size(GTK_WINDOW(window), kWindowWidth, kWindowHeight);
  GdkGeometry hints{};
  hints.min_width = kWindowMinWidth;
  hints.min_height = kWindowMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_icon_name(GTK_WINDOW(window), kIdentifier);
  setWindowIcon(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  dialogs.setParent(GTK_WINDOW(window));

  // The web process starts with the load, and the store is read meanwhile:
  // the page's requests wait in the main loop, which runs only once the
  // router is there.
  step(state, "window made");
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), kStartUri);
  step(state, "page requested");
  gtk_widget_show_all(window);
  step(state, "window shown");
  state.router = start.openRouter(dialogs);
  step(state, "store opened");
  if (state.router == nullptr) {
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(gtk_main_quit),
                                         nullptr);
    gtk_widget_destroy(window);
    dialogs.setParent(nullptr);
    g_object_unref(content);
    g_object_unref(context);
    return 1;
  }

  // Ending the program by a signal closes the window the ordinary way, so that
  // the last save is written before the program ends.
  auto quit = [](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_CONTINUE;
  };
  guint termSource = g_unix_signal_add(SIGTERM, quit, nullptr);
  guint intSource = g_unix_signal_add(SIGINT, quit, nullptr);
  WebKitWebView* pageView = WEBKIT_WEB_VIEW(view);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     g_object_set_data(G_OBJECT(widget), "calepa-closed", widget);
                   }),
                   nullptr);
  const std::function<void()> stopPushing =
      state.router->store().onRevision([pageView](std::uint64_t revision) {
        g_object_ref(pageView);
        g_idle_add(pushRevision, new RevisionPush{pageView, revision});
      });
  gtk_main();
  stopPushing();
  g_source_remove(termSource);
  g_source_remove(intSource);

  // Commands still running may wait for a dialog: cancel it, and let the
  // loop run until they are done, so that nothing touches the store after.
  dialogs.close();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (state.inFlight > 0 && std::chrono::steady_clock::now() < deadline) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    dialogs.close();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  start.closeRouter();

  dialogs.setParent(nullptr);
  g_object_unref(content);
  g_object_unref(context);
  return 0;
}

}  // namespace calepa

int calepaRunDesktop(calepa::WindowStart& start) { return calepa::runDesktop(start); }
