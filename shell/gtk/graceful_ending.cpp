#include "shell/gtk/graceful_ending.h"

#include <glib-unix.h>

#include <csignal>

namespace shell::gtk {
namespace {

// How long the engine is given, once every page is gone, to deliver what the
// pages sent on their way out (beacons, keepalive fetches, local storage). The
// engine reports none of this back, so the wait is fixed; it ends well inside the
// second a program has to end in.
constexpr guint kDeliveryMilliseconds = 400;

void close_every_window(GtkApplication* application) {
  // Destroying a window removes it from the list, so walk a copy.
  GList* windows = g_list_copy(gtk_application_get_windows(application));
  for (GList* window = windows; window; window = window->next) gtk_widget_destroy(GTK_WIDGET(window->data));
  g_list_free(windows);
}

// Runs the main context for a while; the event loop itself has ended by now.
void keep_serving_events_for(guint milliseconds) {
  bool over = false;
  g_timeout_add(
      milliseconds,
      [](gpointer over) {
        *static_cast<bool*>(over) = true;
        return G_SOURCE_REMOVE;
      },
      &over);
  while (!over) g_main_context_iteration(nullptr, TRUE);
}

}  // namespace

GracefulEnding::GracefulEnding(GtkApplication* application)
    : application_(application),
      window_added_handler_(g_signal_connect(application, "window-added", G_CALLBACK(on_window_added), this)),
      // Runs before the application's own shutdown, while its windows still work.
      shutdown_handler_(g_signal_connect(application, "shutdown", G_CALLBACK(on_shutdown), this)),
      terminate_source_(g_unix_signal_add(SIGTERM, on_signal, application)),
      interrupt_source_(g_unix_signal_add(SIGINT, on_signal, application)) {}

GracefulEnding::~GracefulEnding() {
  // With its sources gone, a signal has its default effect again.
  g_source_remove(interrupt_source_);
  g_source_remove(terminate_source_);
  g_signal_handler_disconnect(application_, shutdown_handler_);
  g_signal_handler_disconnect(application_, window_added_handler_);
}

void GracefulEnding::on_window_added(GtkApplication*, GtkWindow*, gpointer self) {
  static_cast<GracefulEnding*>(self)->had_windows_ = true;
}

void GracefulEnding::on_shutdown(GApplication* application, gpointer self) {
  close_every_window(GTK_APPLICATION(application));
  // Without a window there was never a page to wait for.
  if (static_cast<GracefulEnding*>(self)->had_windows_) keep_serving_events_for(kDeliveryMilliseconds);
}

gboolean GracefulEnding::on_signal(gpointer application) {
  g_application_quit(G_APPLICATION(application));
  return G_SOURCE_CONTINUE;
}

}  // namespace shell::gtk
