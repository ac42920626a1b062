#pragma once
// When the user last clicked or pressed a key in a widget: what pages may do
// only in answer to the user (pop up a menu) checks it, and uses the press up,
// as a browser's user activation opens one pop-up.

#include <gtk/gtk.h>

namespace shell::gtk {

// Starts noting the user's presses in `widget`.
void note_user_input(GtkWidget* widget);
// Whether the user pressed a button or key in `widget` within `seconds`, and
// has not had it used up since.
bool user_input_within(GtkWidget* widget, double seconds);
// Uses up the user's last press in `widget`: user_input_within answers false
// until the next.
void use_user_input(GtkWidget* widget);

}  // namespace shell::gtk
