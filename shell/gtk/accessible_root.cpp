#include "shell/gtk/accessible_root.h"

#include <gtk/gtk.h>

namespace shell::gtk {
namespace {

const char* application_name(AtkObject*) { return g_get_application_name(); }

}  // namespace

void name_accessible_root() {
  // GTK's root object answers with the program name whatever name it is given,
  // so its class is told to answer with the application's; it is the only
  // object of that class.
  AtkObject* root = atk_get_root();
  if (root) ATK_OBJECT_GET_CLASS(root)->get_name = application_name;
}

}  // namespace shell::gtk
