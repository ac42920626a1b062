// Which of the engine's stock context menu items a game window keeps.
#include "shell/gtk/menus/context_menu.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  WebKitContextMenuAction action;
  bool kept;
};

constexpr Case kCases[] = {
    // Following a link in place, through the navigation policy, and copying.
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, true},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, true},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, true},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, true},
    // Editing and spelling in text fields.
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, true},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, true},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, true},
    {WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS, true},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, true},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, true},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, true},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, true},
    // Navigation: the window's own Reload takes their place.
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, false},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, false},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, false},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, false},
    // New windows are never made and downloads are refused.
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, false},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, false},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, false},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, false},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, false},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, false},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, false},
    // Nothing a game's player needs: the game has its own controls and styles.
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, false},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD, false},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD, false},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS, false},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, false},
    {WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, false},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, false},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, false},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE, false},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, false},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, false},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, false},
    {WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS, false},
    {WEBKIT_CONTEXT_MENU_ACTION_UNICODE, false},
    {WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU, false},
    {WEBKIT_CONTEXT_MENU_ACTION_BOLD, false},
    {WEBKIT_CONTEXT_MENU_ACTION_ITALIC, false},
    {WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE, false},
    {WEBKIT_CONTEXT_MENU_ACTION_OUTLINE, false},
    // Items the engine knows nothing of, and separators' "no action".
    {WEBKIT_CONTEXT_MENU_ACTION_CUSTOM, false},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION, false},
};

TEST(ContextMenu, KeepsWhatHelpsInAGameAndDropsWhatLeavesIt) {
  for (const auto& [action, kept] : kCases) {
    EXPECT_EQ(shell::gtk::keeps_context_menu_action(action), kept) << "stock action " << action;
  }
}

}  // namespace
