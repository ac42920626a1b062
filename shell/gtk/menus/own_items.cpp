/*
 * Holds the table of the program's own menu items and the lookups into it, by action for the menu
 * bar and by predefined item for pages' menus. Rows shown in the bar alone have no predefined
 * item, and each of the others has one. The table is constant and lives as long as the program, so
 * references to its rows stay valid. The labels are not in it: a row points at a member of
 * MenuTexts, and the texts themselves are kept on the application.
 */
#include "shell/gtk/menus/own_items.h"

#include <algorithm>
#include <cstring>

namespace shell::gtk {
namespace {

constexpr char kTextsKey[] = "shell-menu-texts";  // on the application

// Rows differ from place to place only where a column says so: F5 and the
// keypad's keys are bound beside the shown shortcuts, and editing shortcuts
// are shown but left to the page.
// About and Quit name the program in their texts, wherever they show.
constexpr OwnItem kItems[] = {
    {&MenuTexts::about, "app.about", nullptr, Keys::Bound, {}, Shown::Both, PredefinedItem::About},
    {&MenuTexts::quit, "app.quit", "<Control>q", Keys::Bound, {}, Shown::Both, PredefinedItem::Quit},
    {&MenuTexts::close_window, "win.close", "<Control>w", Keys::Bound, {}, Shown::Both, PredefinedItem::CloseWindow},
    {&MenuTexts::undo, "win.undo", "<Control>z", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Undo},
    {&MenuTexts::redo, "win.redo", "<Shift><Control>z", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Redo},
    {&MenuTexts::cut, "win.cut", "<Control>x", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Cut},
    {&MenuTexts::copy, "win.copy", "<Control>c", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Copy},
    {&MenuTexts::paste, "win.paste", "<Control>v", Keys::LeftToPage, {}, Shown::Both, PredefinedItem::Paste},
    {&MenuTexts::select_all,
     "win.select-all",
     "<Control>a",
     Keys::LeftToPage,
     {},
     Shown::Both,
     PredefinedItem::SelectAll},
    {&MenuTexts::reload, "win.reload", "<Control>r", Keys::Bound, {"F5"}, Shown::Bar, {}},
    {&MenuTexts::zoom_in,
     "win.zoom-in",
     "<Control>plus",
     Keys::Bound,
     {"<Control>equal", "<Control>KP_Add"},
     Shown::Bar,
     {}},
    {&MenuTexts::zoom_out, "win.zoom-out", "<Control>minus", Keys::Bound, {"<Control>KP_Subtract"}, Shown::Bar, {}},
    {&MenuTexts::actual_size, "win.actual-size", "<Control>0", Keys::Bound, {"<Control>KP_0"}, Shown::Bar, {}},
    {&MenuTexts::mute, "win.mute", "<Control><Shift>m", Keys::Bound, {}, Shown::Bar, {}},
    {&MenuTexts::full_screen,
     "win.fullscreen",
     "F11",
     Keys::Bound,
     {"<Control><Super>f"},
     Shown::Both,
     PredefinedItem::Fullscreen},
    {&MenuTexts::minimize, "win.minimize", "<Control>m", Keys::Bound, {}, Shown::Both, PredefinedItem::Minimize},
    {&MenuTexts::maximize, "win.maximize", nullptr, Keys::Bound, {}, Shown::Both, PredefinedItem::Maximize},
    {&MenuTexts::clear_data, "win.clear-data", nullptr, Keys::Bound, {}, Shown::Bar, {}},
};

}  // namespace

std::span<const OwnItem> own_items() { return kItems; }

// The application owns a copy. Keeping texts a second time deletes the earlier copy, so a
// reference from menu_texts must not be held across that.
void keep_menu_texts(GtkApplication* application, const MenuTexts& texts) {
  g_object_set_data_full(G_OBJECT(application), kTextsKey, new MenuTexts(texts),
                         [](gpointer texts) { delete static_cast<MenuTexts*>(texts); });
}

const MenuTexts& menu_texts(GtkApplication* application) {
  // Static, so that the reference returned outlives the call.
  static const MenuTexts kNone;
  const auto* texts = static_cast<const MenuTexts*>(g_object_get_data(G_OBJECT(application), kTextsKey));
  return texts ? *texts : kNone;
}

const OwnItem& own_item(PredefinedItem item) {
  // A value passed in needs a row: without one the search returns the table's end, which is not an
  // item. Rows without a predefined item never match.
  return *std::find_if(std::begin(kItems), std::end(kItems),
                       [&](const OwnItem& own) { return own.predefined == item; });
}

const OwnItem& bar_item(const char* action) {
  // Compares the characters, as equal literals in different files need not share an address. The
  // action must be in the table here too.
  return *std::find_if(std::begin(kItems), std::end(kItems),
                       [&](const OwnItem& own) { return std::strcmp(own.action, action) == 0; });
}

}  // namespace shell::gtk
