#pragma once
// When the user last clicked or pressed a key in a widget: what pages may do
// only in answer to the user (pop up a menu) checks it, as browsers do for
// pop-ups.

#include <gtk/gtk.h>

namespace shell::gtk {

// Starts noting the user's presses in `widget`.
void note_user_input(GtkWidget* widget);
// Whether the user pressed a button or key in `widget` within `seconds`.
bool user_input_within(GtkWidget* widget, double seconds);

}  // namespace shell::gtk
