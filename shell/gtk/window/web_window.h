#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "shell/config.h"
#include "shell/gtk/bridge/page_bridge.h"
#include "shell/result.h"
#include "shell/window.h"

namespace shell::gtk {

struct WebWindow {
  GtkWindow* window;
  WebKitWebView* web_view;
};

// Creates and shows an application window holding one web view on `context`,
// its top-level pages connected to `bridge`.
Result<WebWindow> create_web_window(GtkApplication* application, WebKitWebContext* context, const AppConfig& config,
                                    const WindowDescription& description, const PageBridge& bridge);

}  // namespace shell::gtk
