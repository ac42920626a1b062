#pragma once

namespace shell::gtk {

// Names the program on the accessibility bus by its application name, as a
// screen reader says it; the program name stays what standard error and the
// desktop entry use. Call after GTK is initialised.
void name_accessible_root();

}  // namespace shell::gtk
