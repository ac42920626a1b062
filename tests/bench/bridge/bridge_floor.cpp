// The engine's floor for the bridge round-trip benchmark: the same page in a
// bare WebKitGTK web view, served under app:// as the shell serves it, whose
// script message handlers live in the page's own world and answer at once:
// no isolated world, no JSON, no caller checks.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

#include "driver.h"
#include "shell/gtk/engine/sandbox.h"

namespace {

std::string page;

void serve_page(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
  g_object_unref(stream);
}

void reply_null(JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCValue* null = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, null);
  g_object_unref(null);
}

gboolean on_ping(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  reply_null(message, reply);
  return TRUE;
}

gboolean on_mark(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  g_autofree char* phase = jsc_value_to_string(message);
  bench::mark(phase);
  reply_null(message, reply);
  return TRUE;
}

gboolean on_report(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  g_autofree char* json = jsc_value_to_string(message);
  bench::report(json);
  reply_null(message, reply);
  gtk_main_quit();
  return TRUE;
}

void add_handler(WebKitUserContentManager* content, const char* name, GCallback callback) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, name, nullptr);
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + name).c_str(), callback, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool bare = argc == 3 && std::string(argv[1]) == "--bare";
  if (argc != 2 && !bare) {
    std::fprintf(stderr, "usage: %s [--bare] PAGE.html\n", argv[0]);
    return 2;
  }
  page = bench::read_file(argv[argc - 1]);
  // Web content in bubblewrap where the shell's trial run finds it works, as the
  // shell then runs it, so that the two differ by the bridge alone.
  if (!bare && !shell::gtk::SandboxCheck().wait()) {
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  }
  webkit_web_context_register_uri_scheme(webkit_web_context_get_default(), "app", serve_page, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  add_handler(content, "ping", G_CALLBACK(on_ping));
  add_handler(content, "mark", G_CALLBACK(on_mark));
  add_handler(content, "report", G_CALLBACK(on_report));

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "app://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
