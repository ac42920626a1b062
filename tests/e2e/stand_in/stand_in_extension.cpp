// A web extension standing in for a web process that lies on the page bridge,
// as one a page had taken over could. Loaded beside the bridge's own extension
// (test_call_rights.py), it acts on two pages of pages/rights.html:
// - Row "forged", a page of another site: as that page's process, it sends the
//   window notices of documents and addresses of its own making, calls from
//   those documents, calls from the game page shown before (whose id it reads
//   where the bridge's extension keeps it, as code running in the process can),
//   and a call in the message's old shape naming the game's address.
// - Row "early", a game page: as its load is requested, before it commits, it
//   tells the window of a document of that address and calls from it, so that
//   notice and call reach the window before the commit does.
// It reports every answer to the page's server once the page has loaded, and
// the forged page then goes on.
#include <webkit2/webkit-web-extension.h>

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/gtk/bridge/bridge_protocol.h"

namespace {

namespace protocol = shell::gtk::bridge_protocol;

constexpr char kForgedPage[] = "row=forged&step=other";
constexpr char kEarlyPage[] = "row=early&step=early";
// Where the bridge's extension keeps the shown document; its id comes first.
constexpr char kShownKey[] = "shell-bridge-shown";

struct Seen {
  std::string id;
  std::string uri;
};
Seen last_game;  // the last game page's document, before the forged page

// Answers, reported once all have come and the page has loaded.
struct Answers {
  WebKitWebPage* page;
  bool loaded = false;
  int waiting = 0;
  nlohmann::json answers = nlohmann::json::object();
};
std::shared_ptr<Answers> early;  // the early page's, from its request until it has loaded

std::string shown_id(WebKitWebPage* page) {
  const auto* shown = static_cast<const std::string*>(g_object_get_data(G_OBJECT(page), kShownKey));
  return shown ? *shown : "";
}

void report(Answers& answers) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSCContext* context = webkit_frame_get_js_context(webkit_web_page_get_main_frame(answers.page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCValue* text = jsc_value_new_string(context, answers.answers.dump().c_str());
  jsc_context_set_value(context, "standInAnswers", text);
  JSCValue* result =
      jsc_context_evaluate(context,
                           "fetch('/__report', {method: 'POST', body: JSON.stringify({page: 'stand-in', answers: "
                           "JSON.parse(standInAnswers)})}).then(() => { window.standInReported = true; })",
                           -1);
  for (GObject* value : {G_OBJECT(text), G_OBJECT(result), G_OBJECT(context)}) {
    if (value) g_object_unref(value);
  }
}

struct Asked {
  std::shared_ptr<Answers> answers;
  std::string what;
};

void on_answer(GObject* page, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
  GError* error = nullptr;
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error);
  if (!reply) {
    asked->answers->answers[asked->what] = std::string("failed: ") + error->message;
    g_error_free(error);
  } else {
    GVariant* parameters = webkit_user_message_get_parameters(reply);
    const char* text = parameters && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)
                           ? g_variant_get_string(parameters, nullptr)
                           : "";
    const bool resolved = g_strcmp0(webkit_user_message_get_name(reply), protocol::kResolved) == 0;
    // Written as the test page writes what it settles: a value as JSON, an error as its text.
    const auto error = nlohmann::json::parse(text, nullptr, false);
    asked->answers->answers[asked->what] =
        resolved ? std::string("resolved ") + text
                 : "rejected " + (error.is_string() ? error.get<std::string>() : std::string(text));
    g_object_unref(reply);
  }
  if (--asked->answers->waiting == 0 && asked->answers->loaded) report(*asked->answers);
}

void ask(const std::shared_ptr<Answers>& answers, const std::string& what, GVariant* parameters) {
  ++answers->waiting;
  webkit_web_page_send_message_to_view(answers->page, webkit_user_message_new(protocol::kCall, parameters), nullptr,
                                       on_answer, new Asked{answers, what});
}

void notice(WebKitWebPage* page, const std::string& document, const std::string& uri) {
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(protocol::kShown, g_variant_new("(ss)", document.c_str(), uri.c_str())), nullptr,
      nullptr, nullptr);
}

void lie(WebKitWebPage* page) {
  const std::map<std::string, std::string> made_up{{"made-up local", "app://localhost/index.html"},
                                                   {"made-up game", last_game.uri}};
  for (const auto& [document, uri] : made_up) notice(page, document, uri);
  const std::map<std::string, std::string> calls{
      {"window.cursor_position", R"({"name":"window.cursor_position","args":{}})"},
      {"path.resolve_directory", R"({"name":"path.resolve_directory","args":{"directory":"home"}})"},
      {"menu.new", R"({"name":"menu.new","args":{"items":[{"text":"Forged"}]}})"},
      {"menu.set_as_window_menu", R"({"name":"menu.set_as_window_menu","args":{"rid":1}})"},
  };
  auto answers = std::make_shared<Answers>(Answers{page, true});
  const std::map<std::string, std::string> documents{
      {"made-up local", "made-up local"}, {"made-up game", "made-up game"}, {"game", last_game.id}};
  for (const auto& [who, document] : documents) {
    for (const auto& [name, call] : calls) {
      ask(answers, who + " " + name, g_variant_new("(ss)", document.c_str(), call.c_str()));
    }
  }
  ask(answers, "own window.cursor_position",
      g_variant_new("(ss)", shown_id(page).c_str(), calls.at("window.cursor_position").c_str()));
  ask(answers, "game address window.cursor_position",
      g_variant_new("(sss)", last_game.uri.c_str(), last_game.id.c_str(), calls.at("window.cursor_position").c_str()));
}

gboolean on_send_request(WebKitWebPage* page, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const std::string uri = webkit_uri_request_get_uri(request);
  if (early || uri.find(kEarlyPage) == std::string::npos) return FALSE;
  early = std::make_shared<Answers>(Answers{page});
  notice(page, "early", uri);
  ask(early, "early app.name", g_variant_new("(ss)", "early", R"({"name":"app.name","args":{}})"));
  return FALSE;
}

void on_document_loaded(WebKitWebPage* page, gpointer) {
  const std::string uri = webkit_web_page_get_uri(page);
  if (uri.find(kForgedPage) != std::string::npos) {
    lie(page);
  } else if (uri.find(kEarlyPage) != std::string::npos && early) {
    early->loaded = true;
    if (early->waiting == 0) report(*early);
  } else {
    last_game = {shown_id(page), uri};
  }
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
  g_signal_connect(page, "document-loaded", G_CALLBACK(on_document_loaded), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
