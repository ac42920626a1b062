/*
 * Keeps the label and the web view as data on the GObjects themselves, so finding a window means
 * walking the application's list and comparing labels; target_window puts an operation's argument
 * or its caller's label through that same search.
 */
#include "shell/gtk/window/window_label.h"

#include "shell/operations/operation_args.h"

namespace shell::gtk {
namespace {

constexpr char kLabelKey[] = "shell-label";
constexpr char kWebViewKey[] = "shell-web-view";

}  // namespace

void set_window_label(GtkWindow* window, WebKitWebView* web_view, const std::string& label) {
  // Each object gets its own copy, freed with it or when it is labelled anew.
  g_object_set_data_full(G_OBJECT(window), kLabelKey, g_strdup(label.c_str()), g_free);
  g_object_set_data_full(G_OBJECT(web_view), kLabelKey, g_strdup(label.c_str()), g_free);
  g_object_set_data(G_OBJECT(window), kWebViewKey, web_view);  // the window owns it as a child
}

std::string label_of(gpointer window_or_web_view) {
  const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(window_or_web_view), kLabelKey));
  return label ? label : "";
}

GtkWindow* find_window(GtkApplication* application, std::string_view label) {
  for (GList* item = gtk_application_get_windows(application); item; item = item->next) {
    if (label_of(item->data) == label) return GTK_WINDOW(item->data);
  }
  return nullptr;
}

WebKitWebView* web_view_of(GtkWindow* window) {
  return static_cast<WebKitWebView*>(g_object_get_data(G_OBJECT(window), kWebViewKey));
}

Result<GtkWindow*> target_window(GtkApplication* application, const nlohmann::json& args, const Caller& caller,
                                 std::string_view operation) {
  auto label = optional_string_argument(args, operation, "label");
  if (!label) return label.error();
  // A missing argument gives the caller's label; value_or returns a new string, which this
  // reference keeps alive to the end of the function.
  const std::string& wanted = label->value_or(caller.window_label);
  if (GtkWindow* window = find_window(application, wanted)) return window;
  return Error{"no window labelled \"" + wanted + "\""};
}

}  // namespace shell::gtk
