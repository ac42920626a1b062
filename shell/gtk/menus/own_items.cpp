#include "shell/gtk/menus/own_items.h"

#include <glib.h>

#include <algorithm>
#include <cstring>

namespace shell::gtk {
namespace {

// Rows differ from place to place only where a column says so: the bar's
// "Zoom" is a page's "Maximize", About and Quit name the program, F5 and the
// keypad's keys are bound beside the shown shortcuts, and editing shortcuts are
// shown but left to the page.
constexpr OwnItem kItems[] = {
    {"About", "app.about", nullptr, Keys::Bound, {}, Shown::Both, PredefinedItem::About, true},
    {"Quit", "app.quit", "<Control>q", Keys::Bound, {}, Shown::Both, PredefinedItem::Quit, true},
    {"Close Window", "win.close", "<Control>w", Keys::Bound, {}, Shown::Both, PredefinedItem::CloseWindow},
    {"Undo", "win.undo", "<Control>z", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Undo},
    {"Redo", "win.redo", "<Shift><Control>z", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Redo},
    {"Cut", "win.cut", "<Control>x", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Cut},
    {"Copy", "win.copy", "<Control>c", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Copy},
    {"Paste", "win.paste", "<Control>v", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Paste},
    {"Select All", "win.select-all", "<Control>a", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::SelectAll},
    {"Reload", "win.reload", "<Control>r", Keys::Bound, {"F5"}, Shown::Bar, {}},
    {"Zoom In", "win.zoom-in", "<Control>plus", Keys::Bound, {"<Control>equal", "<Control>KP_Add"}, Shown::Bar, {}},
    {"Zoom Out", "win.zoom-out", "<Control>minus", Keys::Bound, {"<Control>KP_Subtract"}, Shown::Bar, {}},
    {"Actual Size", "win.actual-size", "<Control>0", Keys::Bound, {"<Control>KP_0"}, Shown::Bar, {}},
    {"Mute", "win.mute", "<Control><Shift>m", Keys::Bound, {}, Shown::Bar, {}},
    {"Toggle Full Screen",
     "win.fullscreen",
     "F11",
     Keys::Bound,
     {"<Control><Super>f"},
     Shown::Both,
     PredefinedItem::Fullscreen},
    {"Minimize", "win.minimize", "<Control>m", Keys::Bound, {}, Shown::Both, PredefinedItem::Minimize},
    {"Zoom", "win.zoom", nullptr, Keys::Bound, {}, Shown::Bar, {}},
    {"Maximize", "win.zoom", nullptr, Keys::Bound, {}, Shown::Page, PredefinedItem::Maximize},
    {"Clear Game Data…", "win.clear-data", nullptr, Keys::Bound, {}, Shown::Bar, {}},
};

}  // namespace

std::span<const OwnItem> own_items() { return kItems; }

std::string label_of(const OwnItem& item) {
  return item.names_program ? std::string(item.label) + " " + g_get_application_name() : item.label;
}

const OwnItem& own_item(PredefinedItem item) {
  return *std::find_if(std::begin(kItems), std::end(kItems),
                       [&](const OwnItem& own) { return own.predefined == item; });
}

const OwnItem& bar_item(const char* action) {
  return *std::find_if(std::begin(kItems), std::end(kItems), [&](const OwnItem& own) {
    return own.shown != Shown::Page && std::strcmp(own.action, action) == 0;
  });
}

}  // namespace shell::gtk
