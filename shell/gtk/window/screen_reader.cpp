#include "shell/gtk/window/screen_reader.h"

#include <gio/gio.h>

#include <algorithm>
#include <vector>

namespace shell::gtk {
namespace {

// The accessibility bus's status, kept for the process's life: its cached
// properties follow the bus's change notices.
GDBusProxy* a11y_status = nullptr;
bool a11y_status_requested = false;
// What the report said last: a change is its turning.
bool reader_was_running = false;
std::vector<const ScreenReaderWatch*>& watches() {
  static std::vector<const ScreenReaderWatch*> all;
  return all;
}

void note_status_change(GDBusProxy*, GVariant*, const char* const*, gpointer) {
  const bool running = screen_reader_running();
  if (running == reader_was_running) return;
  reader_was_running = running;
  // A watch told may make or end others.
  const auto told = watches();
  for (const auto* watch : told) {
    if (std::find(watches().begin(), watches().end(), watch) != watches().end()) watch->changed(running);
  }
}

void keep_status(GObject*, GAsyncResult* result, gpointer) {
  a11y_status = g_dbus_proxy_new_for_bus_finish(result, nullptr);
  if (!a11y_status) return;
  reader_was_running = screen_reader_running();
  g_signal_connect(a11y_status, "g-properties-changed", G_CALLBACK(note_status_change), nullptr);
}

}  // namespace

void watch_screen_reader() {
  if (a11y_status_requested) return;
  a11y_status_requested = true;
  // Not started for us: without it no screen reader runs.
  g_dbus_proxy_new_for_bus(
      G_BUS_TYPE_SESSION,
      GDBusProxyFlags(G_DBUS_PROXY_FLAGS_DO_NOT_AUTO_START | G_DBUS_PROXY_FLAGS_DO_NOT_CONNECT_SIGNALS), nullptr,
      "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Status", nullptr, keep_status, nullptr);
}

bool screen_reader_running() {
  if (!a11y_status) return false;
  GVariant* enabled = g_dbus_proxy_get_cached_property(a11y_status, "ScreenReaderEnabled");
  if (!enabled) return false;
  const bool running = g_variant_is_of_type(enabled, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(enabled);
  g_variant_unref(enabled);
  return running;
}

ScreenReaderWatch::ScreenReaderWatch(std::function<void(bool running)> changed) : changed_(std::move(changed)) {
  watches().push_back(this);
  watch_screen_reader();
}

ScreenReaderWatch::~ScreenReaderWatch() { std::erase(watches(), this); }

}  // namespace shell::gtk
