#pragma once

#include <gtk/gtk.h>

namespace shell::gtk {

// Makes every way of ending the application take one path, so that pages lose
// nothing: the menu's Quit, closing the last window, SIGTERM (logging out, shutting
// down) and SIGINT all end the event loop; as it ends, every window left is closed,
// so each page gets pagehide and visibilitychange, and the engine is given a short
// while to deliver what the pages saved or sent on their way out. No page can hold
// the application open or ask a question.
class GracefulEnding {
 public:
  explicit GracefulEnding(GtkApplication* application);
  ~GracefulEnding();
  GracefulEnding(const GracefulEnding&) = delete;
  GracefulEnding& operator=(const GracefulEnding&) = delete;

 private:
  static void on_window_added(GtkApplication*, GtkWindow*, gpointer self);
  static void on_shutdown(GApplication* application, gpointer self);
  static gboolean on_signal(gpointer application);

  GtkApplication* application_;
  gulong window_added_handler_;
  gulong shutdown_handler_;
  guint terminate_source_;
  guint interrupt_source_;
  bool had_windows_ = false;
};

}  // namespace shell::gtk
