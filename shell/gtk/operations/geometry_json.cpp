/*
 * Turns GDK rectangles and monitors into JSON, multiplying each coordinate and length by the
 * scale: at scale 2, a width of 1920 becomes 3840.
 */
#include "shell/gtk/operations/geometry_json.h"

namespace shell::gtk {

using nlohmann::json;

json position_json(const GdkRectangle& area, int scale) { return {{"x", area.x * scale}, {"y", area.y * scale}}; }

json size_json(const GdkRectangle& area, int scale) {
  return {{"width", area.width * scale}, {"height", area.height * scale}};
}

json monitor_json(GdkMonitor* monitor) {
  const int scale = gdk_monitor_get_scale_factor(monitor);
  GdkRectangle geometry, work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  const char* model = gdk_monitor_get_model(monitor);
  // Both branches are made `json` because the conditional needs one type, and a null `char*` must
  // not be read as a string.
  return {{"name", model ? json(model) : json(nullptr)},
          {"position", position_json(geometry, scale)},
          {"size", size_json(geometry, scale)},
          {"work_area", {{"position", position_json(work_area, scale)}, {"size", size_json(work_area, scale)}}},
          {"scale_factor", static_cast<double>(scale)}};
}

}  // namespace shell::gtk
