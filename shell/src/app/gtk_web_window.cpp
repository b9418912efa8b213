/*
 * Runs the program's desktop window on GTK and WebKitGTK: it serves the page from packed assets
 * under a URI scheme of its own and carries commands and events between page and program. The
 * callbacks share one Widgets object, passed to them as a raw pointer, so it has to stay in place
 * while the loop runs. A call from the page goes through receiveMessage to the onMessage handler,
 * and its outcome returns through deliverReply on the window's thread. Closing the window or an
 * end signal just notifies the handler; end() is what stops the loop. Call open() before run().
 */
#include "shell/src/app/gtk_web_window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <iostream>
#include <utility>

#include "shell/src/core/identity.h"

namespace kelmarn::shell {

// State reached by the C callbacks through their data pointer. The first three pointers refer to
// members of the GtkWebWindow and are set at the start of open(); until then they are null, as are
// the GTK and WebKit objects, which emit() and state() check for.
struct GtkWebWindow::Widgets {
  const AssetTable* assets = nullptr;
  const std::string* contentSecurityPolicy = nullptr;
  const WebWindow::Handlers* handlers = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  // The window's normal (not maximized, not fullscreen) size and position, kept as it changes.
  int width = Identity::windowWidth;
  // Together with the flags below, these values are what state() reports. open() fills them from
  // the saved state and trackConfigure updates them.
  int height = Identity::windowHeight;
  // Empty while no position is known; open() then leaves the placement to the window manager.
  std::optional<int> x;
  std::optional<int> y;
  // While either flag is set, trackConfigure leaves the size and position alone.
  bool maximized = false;
  bool fullscreen = false;
};

namespace {

std::string schemeName() { return std::string(pageOrigin.substr(0, pageOrigin.find(':'))); }

bool showsOwnPage(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  if (uri == nullptr) return false;
  const std::string_view shown(uri);
  const std::string prefix = std::string(pageOrigin) + "/";
  return shown.substr(0, prefix.size()) == prefix;
}

// Answers one request for the page's scheme. The asset is whatever lookup returns for the path,
// with a missing path treated as the root, and it is sent with status 200 unless unpacking fails.
void serveAsset(WebKitURISchemeRequest* request, gpointer data) {
  const auto* widgets = static_cast<const GtkWebWindow::Widgets*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  const PackedAsset& asset = widgets->assets->lookup(path != nullptr ? path : "/");
  std::string bytes;
  // This function is called from C code, which an exception must not cross, so a failed unpacking
  // becomes a GError that ends the request.
  try {
    bytes = AssetTable::decompress(asset);
  } catch (const std::exception& error) {
    GError* failure = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, error.what());
    webkit_uri_scheme_request_finish_error(request, failure);
    g_error_free(failure);
    return;
  }
  // g_bytes_new copies the data, so the body stays valid after the local string is gone, however
  // late WebKit reads the stream.
  GBytes* body = g_bytes_new(bytes.data(), bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(bytes.size()));
  const std::string mimeType(asset.mimeType);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, mimeType.c_str());
  // The type goes into the headers as well: WebAssembly's streaming compile reads it from there.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", mimeType.c_str());
  soup_message_headers_append(headers, "Content-Length", std::to_string(bytes.size()).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  if (!widgets->contentSecurityPolicy->empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy", widgets->contentSecurityPolicy->c_str());
  }
  // The response takes over the headers here, which is why they are not released with the other
  // three objects below.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(body);
}

// Decides where the view may go. TRUE tells WebKit that the decision has been made here; FALSE
// leaves it to the default handling, as for navigation within the page's origin and for response
// decisions.
gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    const std::string_view uri(webkit_uri_request_get_uri(request));
    const std::string prefix = std::string(pageOrigin) + "/";
    // The page never leaves its own origin; anything else (a link, a script, a redirect) is refused.
    if (uri.substr(0, prefix.size()) != prefix && uri != "about:blank") {
      std::cerr << "kelmarn: refused navigation to " << uri << "\n";
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Denies each permission the page asks for; TRUE keeps the default handler from deciding as well.
gboolean refusePermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// With no view returned, a script's attempt to open a window gets none.
GtkWidget* refuseNewView(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

// A JS string as UTF-8 bytes, NULs and all.
std::string textOf(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // For an empty string GLib may return a null pointer, which std::string must not be built from.
  // Passing the size keeps text after an embedded NUL.
  std::string text(data != nullptr ? data : "", size);
  g_bytes_unref(bytes);
  return text;
}

// One argument. Texts and numbers are taken directly: a snapshot is megabytes of text, and going through
// JSON would escape and parse all of it on the window's thread.
nlohmann::json argumentOf(JSCValue* value) {
  if (jsc_value_is_string(value)) return textOf(value);
  if (jsc_value_is_boolean(value)) return static_cast<bool>(jsc_value_to_boolean(value));
  if (jsc_value_is_null(value) || jsc_value_is_undefined(value)) return nullptr;
  if (jsc_value_is_number(value)) {
    const double number = jsc_value_to_double(value);
    const bool whole = number == static_cast<double>(static_cast<long long>(number)) && number > -9.0e15 && number < 9.0e15;
    // JavaScript numbers arrive as doubles, so 42 comes in as 42.0 and is stored as an integer,
    // while 2.5 stays a double.
    return whole ? nlohmann::json(static_cast<long long>(number)) : nlohmann::json(number);
  }
  // Objects and arrays take the slower way through JSON text. A value with no JSON form, such as a
  // function, gives a null pointer, and parsing runs with exceptions off, so either failure ends
  // as JSON null instead of a throw.
  gchar* json = jsc_value_to_json(value, 0);
  nlohmann::json parsed = json != nullptr ? nlohmann::json::parse(json, nullptr, false) : nlohmann::json();
  g_free(json);
  return parsed.is_discarded() ? nlohmann::json() : parsed;
}

// Converts the page's value to a message: {cmd: text, args: object}. Only JSON-like values cross from the
// web process intact (a typed array arrives as a plain object), so pixels come as Base64 text.
std::optional<PageMessage> messageFrom(JSCValue* value) {
  // Anything but an object, or an object whose cmd is missing, empty or not a string, gives no
  // message, and receiveMessage then answers with an error.
  if (!jsc_value_is_object(value)) return std::nullopt;
  PageMessage message;
  JSCValue* name = jsc_value_object_get_property(value, "cmd");
  if (jsc_value_is_string(name)) message.name = textOf(name);
  g_object_unref(name);
  if (message.name.empty()) return std::nullopt;
  // Starts as an empty object, so a command can look up keys even when the page sent no args.
  message.arguments = nlohmann::json::object();
  JSCValue* arguments = jsc_value_object_get_property(value, "args");
  // An array is an object in JavaScript too, so it has to be ruled out by name; its indexes would
  // otherwise become argument names.
  if (jsc_value_is_object(arguments) && !jsc_value_is_array(arguments)) {
    gchar** keys = jsc_value_object_enumerate_properties(arguments);
    // The key list itself is null when the object has no properties, hence the test of key before
    // the test of what it points to.
    for (gchar** key = keys; key != nullptr && *key != nullptr; ++key) {
      JSCValue* argument = jsc_value_object_get_property(arguments, *key);
      message.arguments[*key] = argumentOf(argument);
      g_object_unref(argument);
    }
    g_strfreev(keys);
  }
  g_object_unref(arguments);
  return message;
}

// JSON in ASCII only; bytes that are not UTF-8 become U+FFFD instead of failing on the window's thread.
std::string asciiJson(const nlohmann::json& value) {
  // The -1 asks for compact output and true for escapes in place of non-ASCII characters. The
  // default error handler would throw on bytes that are not UTF-8.
  return value.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

// Carries one finished command to the window's thread. It holds the references to reply and
// context taken in receiveMessage; deliverReply gives both back and deletes the struct.
struct PendingReply {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  CommandOutcome outcome;
};

// Sends the outcome to the page and releases what the pending reply holds. It must run once for
// each PendingReply, so it removes itself as a source when it is done.
gboolean deliverReply(gpointer data) {
  auto* pending = static_cast<PendingReply*>(data);
  if (pending->outcome.ok) {
    JSCValue* value = nullptr;
    if (pending->outcome.value.is_string()) {
      // Texts go back as they are (checked UTF-8 by the command), without a JSON round.
      const std::string& text = pending->outcome.value.get_ref<const std::string&>();
      // Passing bytes with a length, not a C string, keeps NULs inside the text.
      GBytes* bytes = g_bytes_new(text.data(), text.size());
      value = jsc_value_new_string_from_bytes(pending->context, bytes);
      g_bytes_unref(bytes);
    } else {
      value = jsc_value_new_from_json(pending->context, asciiJson(pending->outcome.value).c_str());
    }
    webkit_script_message_reply_return_value(pending->reply, value);
    g_object_unref(value);
  } else {
    // A failed command reaches the page as a rejected promise with this text.
    webkit_script_message_reply_return_error_message(pending->reply, pending->outcome.error.c_str());
  }
  webkit_script_message_reply_unref(pending->reply);
  g_object_unref(pending->context);
  delete pending;
  return G_SOURCE_REMOVE;
}

// Takes one call from the page, checks it and hands it to the program. It returns TRUE on every
// path, because the reply is either sent here or promised for later.
gboolean receiveMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* widgets = static_cast<GtkWebWindow::Widgets*>(data);
  const WebWindow::Handlers* handlers = widgets->handlers;
  // Only the program's own page may call; the web view cannot leave that origin, so this refuses calls
  // that could only come from a page loaded by some other route.
  if (!showsOwnPage(widgets->view)) {
    webkit_script_message_reply_return_error_message(reply, "commands are only answered for the program's own page");
    return TRUE;
  }
  std::optional<PageMessage> message = messageFrom(value);
  if (!message) {
    webkit_script_message_reply_return_error_message(reply, "a call needs a `cmd` name");
    return TRUE;
  }
  // The command may finish long after this handler has returned, so both the reply and the context
  // need a reference of their own until deliverReply has used them.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = jsc_value_get_context(value);
  g_object_ref(context);
  // The callback must be called exactly once: a second call would use references already given
  // back, and without a call they are kept and the page waits on. If it is called on the thread
  // running the main loop, the reply is sent at once, before onMessage returns.
  handlers->onMessage(std::move(*message), [reply, context](CommandOutcome outcome) {
    // The reply goes back on the window's thread, whichever thread the command finished on.
    g_main_context_invoke(nullptr, deliverReply, new PendingReply{reply, context, std::move(outcome)});
  });
  return TRUE;
}

// Turns the close button into a request. GTK's default for this event would destroy the window,
// and returning TRUE prevents that.
gboolean holdClose(GtkWidget*, GdkEvent*, gpointer data) {
  auto* widgets = static_cast<GtkWebWindow::Widgets*>(data);
  const WebWindow::Handlers* handlers = widgets->handlers;
  handlers->onCloseRequest();
  return TRUE;  // the window stays open until the page calls quit or the timeout ends the program
}

// GLib runs this from the main loop, not inside the signal handler, so the handler may do ordinary
// work. The source stays installed, and a repeated signal asks again.
gboolean holdEndSignal(gpointer data) {
  auto* widgets = static_cast<GtkWebWindow::Widgets*>(data);
  const WebWindow::Handlers* handlers = widgets->handlers;
  handlers->onCloseRequest();
  return G_SOURCE_CONTINUE;
}

// Remembers the normal size and position. If a window of 1280 × 800 is maximized, the larger size
// is not recorded while the flag is set, so 1280 × 800 is still there to be saved. FALSE lets GTK
// handle the event as usual.
gboolean trackConfigure(GtkWidget* window, GdkEventConfigure*, gpointer data) {
  auto* widgets = static_cast<GtkWebWindow::Widgets*>(data);
  if (!widgets->maximized && !widgets->fullscreen) {
    int width = 0, height = 0, x = 0, y = 0;
    // These calls give values in the form that the default size and gtk_window_move in open()
    // take, so a saved state can be put back unchanged.
    gtk_window_get_size(GTK_WINDOW(window), &width, &height);
    gtk_window_get_position(GTK_WINDOW(window), &x, &y);
    widgets->width = width;
    widgets->height = height;
    widgets->x = x;
    widgets->y = y;
  }
  return FALSE;
}

// Keeps the two flags in step with the window manager, whoever caused the change: the program, a
// shortcut or the title bar.
gboolean trackState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* widgets = static_cast<GtkWebWindow::Widgets*>(data);
  widgets->maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  widgets->fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  return FALSE;
}

// Runs a task queued by post() and frees the heap copy made for it there.
gboolean runTask(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  delete task;
  return G_SOURCE_REMOVE;
}

void setIcon(GtkWindow* window, std::span<const std::uint8_t> png) {
  if (png.empty()) return;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (loader == nullptr) return;
  if (gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
    // The loader owns the picture, so the window must take its own reference before the loader is
    // released.
    if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
  }
  g_object_unref(loader);
}

}  // namespace

// Stores the settings and creates an empty Widgets; no window or view exists until open().
GtkWebWindow::GtkWebWindow(const AssetTable& assets, GtkWindowOptions options)
    : assets_(assets), options_(std::move(options)), widgets_(std::make_unique<Widgets>()) {
}

// Defined here because Widgets is complete only in this source, and unique_ptr needs the full type
// to delete it.
GtkWebWindow::~GtkWebWindow() = default;

// Builds everything in dependency order: the shared pointers, the web context with its scheme, the
// message channel, the view, then the window. Loading the page comes after all of these, so its
// first request and first call already find their handlers. GTK must be initialized before this is
// called.
void GtkWebWindow::open(const WindowState& state, Handlers handlers) {
  handlers_ = std::move(handlers);
  Widgets& w = *widgets_;
  w.assets = &assets_;
  w.contentSecurityPolicy = &options_.contentSecurityPolicy;
  w.handlers = &handlers_;

  // With a data folder, the page's storage lasts between runs; without one it is kept in memory
  // and ends with the program. If just the data folder is given, the cache goes below it:
  // /data/web gives /data/web/cache.
  WebKitWebsiteDataManager* data = nullptr;
  if (options_.webDataFolder) {
    const std::string dataFolder = options_.webDataFolder->string();
    const std::string cacheFolder = options_.webCacheFolder.value_or(*options_.webDataFolder / "cache").string();
    data = webkit_website_data_manager_new("base-data-directory", dataFolder.c_str(), "base-cache-directory",
                                           cacheFolder.c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  w.context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  const std::string scheme = schemeName();
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(w.context);
  // Pages from a custom scheme do not count as a secure context by default, and some web features
  // are offered only in one.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  webkit_web_context_register_uri_scheme(w.context, scheme.c_str(), serveAsset, &w, nullptr);

  w.content = webkit_user_content_manager_new();
  // Connected before the name is registered, so no message can arrive unheard. The part after the
  // double colon must equal the registered name, which is also the name the page's script uses.
  g_signal_connect(w.content, "script-message-with-reply-received::kelmarn", G_CALLBACK(receiveMessage), &w);
  webkit_user_content_manager_register_script_message_handler_with_reply(w.content, "kelmarn", nullptr);
  // Tells the page, before any of its scripts run, that it lives inside the desktop program.
  const std::string marker = "Object.defineProperty(window, '__kelmarnShell', {value: Object.freeze({version: '" +
                             std::string(Identity::version) + "', platform: 'linux'})});";
  // Just the top frame gets the marker. A property defined this way is read-only by default, and
  // its value is frozen, so page scripts cannot change it.
  WebKitUserScript* script = webkit_user_script_new(marker.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(w.content, script);
  webkit_user_script_unref(script);

  // The context and the content manager can be given to a view only while it is being constructed,
  // so both have to be ready by now.
  w.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", w.context, "user-content-manager",
                                        w.content, nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(w.view);
  webkit_settings_set_enable_webgl(settings, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, options_.consoleToStdout);
  g_signal_connect(w.view, "decide-policy", G_CALLBACK(decidePolicy), &w);
  g_signal_connect(w.view, "permission-request", G_CALLBACK(refusePermission), &w);
  g_signal_connect(w.view, "create", G_CALLBACK(refuseNewView), &w);
  // The page has no context menu of the browser's (reload, back, inspect).
  g_signal_connect(w.view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                           WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);

  w.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w.window), std::string(Identity::windowTitle).c_str());
  gtk_window_set_role(GTK_WINDOW(w.window), std::string(Identity::windowLabel).c_str());
  setIcon(GTK_WINDOW(w.window), options_.iconPng);
  GdkGeometry limits{};
  limits.min_width = Identity::minimumWidth;
  limits.min_height = Identity::minimumHeight;
  // The last flag tells GDK to read just the minimum fields; the other fields of limits stay zero
  // and are ignored.
  gtk_window_set_geometry_hints(GTK_WINDOW(w.window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  // Filled in before any event arrives, so state() gives the saved size and position even if the
  // window starts maximized and no normal size is ever reported.
  w.width = state.width;
  w.height = state.height;
  w.x = state.x;
  w.y = state.y;
  gtk_window_set_default_size(GTK_WINDOW(w.window), state.width, state.height);
  // A position needs both coordinates; with one missing, the window manager chooses the place.
  if (state.x && state.y) gtk_window_move(GTK_WINDOW(w.window), *state.x, *state.y);
  gtk_window_set_decorated(GTK_WINDOW(w.window), state.decorations);
  if (state.maximized) gtk_window_maximize(GTK_WINDOW(w.window));
  if (state.fullscreen) gtk_window_fullscreen(GTK_WINDOW(w.window));
  gtk_container_add(GTK_CONTAINER(w.window), GTK_WIDGET(w.view));
  // Connected before the window is shown, so that its first size and state events are seen.
  g_signal_connect(w.window, "delete-event", G_CALLBACK(holdClose), &w);
  g_signal_connect(w.window, "configure-event", G_CALLBACK(trackConfigure), &w);
  g_signal_connect(w.window, "window-state-event", G_CALLBACK(trackState), &w);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, holdEndSignal, &w);

  webkit_web_view_load_uri(w.view, (std::string(pageOrigin) + "/index.html").c_str());
  gtk_widget_show_all(w.window);
  // Focus goes to the view so that keys reach the page without a click first.
  gtk_widget_grab_focus(GTK_WIDGET(w.view));
}

// Reports what should be saved. Before open() there is no window to ask, so it gives not visible
// and decorated without calling GTK.
WindowState GtkWebWindow::state() const {
  const Widgets& w = *widgets_;
  WindowState state;
  state.width = w.width;
  state.height = w.height;
  state.x = w.x;
  state.y = w.y;
  state.maximized = w.maximized;
  state.fullscreen = w.fullscreen;
  state.visible = w.window != nullptr && gtk_widget_get_visible(w.window);
  state.decorations = w.window == nullptr || gtk_window_get_decorated(GTK_WINDOW(w.window));
  return state;
}

// Lists the monitors as rectangles in one shared coordinate space: two of 1920 × 1080 side by side
// give x = 0 and x = 1920. Without a display the list is empty.
std::vector<ScreenArea> GtkWebWindow::screens() const {
  std::vector<ScreenArea> areas;
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return areas;
  for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
    GdkRectangle geometry{};
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &geometry);
    areas.push_back(ScreenArea{geometry.x, geometry.y, geometry.width, geometry.height});
  }
  return areas;
}

// Raises an event on the page's window object: saved with detail 3 runs as
// window.dispatchEvent(new CustomEvent("saved", {detail: 3})). An event sent before open() is
// dropped, and no callback is given, so the caller does not learn whether the script ran. Call it
// on the window's thread; other threads go through post().
void GtkWebWindow::emit(std::string_view event, const nlohmann::json& detail) {
  if (widgets_->view == nullptr) return;
  // Both parts are JSON literals (ASCII only), so no text from anywhere can change the script.
  const std::string script = "window.dispatchEvent(new CustomEvent(" + asciiJson(nlohmann::json(event)) +
                             ", {detail: " + asciiJson(detail) + "}));";
  webkit_web_view_evaluate_javascript(widgets_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// Brings work to the window's thread. While run() is in its loop, a task from another thread is
// queued; one posted from the loop's own thread runs at once, before post() returns. The C
// callback takes a single pointer, hence the heap copy that runTask deletes.
void GtkWebWindow::post(std::function<void()> task) {
  g_main_context_invoke(nullptr, runTask, new std::function<void()>(std::move(task)));
}

// Expects tightly packed rows of four bytes per pixel, so rgba must hold width × height × 4 bytes:
// 24 for a 2 × 3 image. The pixels are copied, so the caller's vector is free again on return.
void GtkWebWindow::writeClipboardImage(const std::vector<std::uint8_t>& rgba, int width, int height) {
  GBytes* pixels = g_bytes_new(rgba.data(), rgba.size());
  GdkPixbuf* image = gdk_pixbuf_new_from_bytes(pixels, GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4);
  gtk_clipboard_set_image(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), image);
  g_object_unref(image);
  g_bytes_unref(pixels);
}

// Blocks in the GTK loop until end() is called, then returns the code stored there.
int GtkWebWindow::run() {
  gtk_main();
  return exitCode_;
}

// Stores the code before stopping the loop, because run() reads it as soon as the loop returns.
void GtkWebWindow::end(int code) {
  exitCode_ = code;
  gtk_main_quit();
}

}  // namespace kelmarn::shell
