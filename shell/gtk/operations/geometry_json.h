#pragma once
// Screen geometry as pages get it: GTK's application pixels times the scale
// factor, that is device pixels.

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>

namespace shell::gtk {

// {"x", "y"} of the rectangle's corner.
nlohmann::json position_json(const GdkRectangle& area, int scale);
// {"width", "height"}.
nlohmann::json size_json(const GdkRectangle& area, int scale);
// {"name", "position", "size", "work_area": {"position", "size"}, "scale_factor"};
// the name is the monitor's model, or null when the system does not tell it.
nlohmann::json monitor_json(GdkMonitor* monitor);

}  // namespace shell::gtk
