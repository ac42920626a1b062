#include "shell/gtk/engine/data_clearing.h"

#include "shell/gtk/menus/menu_repaint.h"

namespace shell::gtk {
namespace {

constexpr const char* kBlankUri = "about:blank";
enum Answer { kStay = 1, kLeave };

// A question to the player whose safe answer is the default, so that a stray
// Enter does no harm, and whose risky answer shows as destructive.
struct Question {
  GtkMessageType type;
  const QuestionTexts& texts;
  int safe_response;
  int risky_response;
};

// The question's dialog over `parent`, not shown yet.
GtkWidget* question_dialog(GtkWindow* parent, const Question& question) {
  GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             question.type, GTK_BUTTONS_NONE, "%s", question.texts.text.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", question.texts.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), question.texts.title.c_str());
  // A message dialog names itself after its type ("Warning") to a screen reader.
  atk_object_set_name(gtk_widget_get_accessible(dialog), question.texts.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), question.texts.safe_answer.c_str(), question.safe_response);
  GtkWidget* risky =
      gtk_dialog_add_button(GTK_DIALOG(dialog), question.texts.risky_answer.c_str(), question.risky_response);
  gtk_style_context_add_class(gtk_widget_get_style_context(risky), GTK_STYLE_CLASS_DESTRUCTIVE_ACTION);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), question.safe_response);
  repaint_when_dialog_closes(GTK_WINDOW(dialog));
  return dialog;
}

// A clearing the player asked for, waiting for the page to be left.
struct Clearing {
  WebKitWebView* web_view;  // held with a reference until the start page is loading
  std::string start_uri;
  QuestionTexts leaving;     // asked when the page asks to stay
  bool blank_shown = false;  // the blank page's load committed: the game is gone
};

// Nothing is left armed: a later load clears nothing.
void give_up(Clearing* clearing) {
  g_signal_handlers_disconnect_by_data(clearing->web_view, clearing);
  g_object_unref(clearing->web_view);
  delete clearing;
}

void on_cleared(GObject* manager, GAsyncResult* result, gpointer user_data) {
  auto* clearing = static_cast<Clearing*>(user_data);
  g_autoptr(GError) error = nullptr;
  if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, &error)) {
    g_printerr("%s: could not clear the website data: %s\n", g_get_prgname(), error->message);
  }
  webkit_web_view_load_uri(clearing->web_view, clearing->start_uri.c_str());
  g_object_unref(clearing->web_view);
  delete clearing;
}

// Cleared once the page has gone: what it saves as it is left (local storage,
// cookies) would otherwise outlive the clearing. Only the blank page's own load
// tells that: a load the game had in flight ends, cancelled, before it starts.
void clear_once_left(WebKitWebView* web_view, WebKitLoadEvent event, gpointer user_data) {
  auto* clearing = static_cast<Clearing*>(user_data);
  if (event == WEBKIT_LOAD_COMMITTED)
    clearing->blank_shown = g_strcmp0(webkit_web_view_get_uri(web_view), kBlankUri) == 0;
  if (event != WEBKIT_LOAD_FINISHED || !clearing->blank_shown) return;
  g_signal_handlers_disconnect_by_data(web_view, user_data);
  // Every kind of data, of every age: cookies, storage, caches, service
  // workers. The manager knows only its own data and cache folders, so the
  // window's saved state, in the state folder, stays.
  webkit_website_data_manager_clear(webkit_web_view_get_website_data_manager(web_view), WEBKIT_WEBSITE_DATA_ALL, 0,
                                    nullptr, on_cleared, user_data);
}

// The page's question, answered when the player's dialog goes (by an answer,
// or with its window): staying ends the clearing.
struct Leaving {
  Clearing* clearing;
  WebKitScriptDialog* question;  // held with a reference until answered
  int answer = kStay;
};

void on_leave_response(GtkDialog* dialog, int response, gpointer user_data) {
  static_cast<Leaving*>(user_data)->answer = response == kLeave ? kLeave : kStay;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_leave_dialog_gone(GtkWidget*, gpointer user_data) {
  auto* leaving = static_cast<Leaving*>(user_data);
  webkit_script_dialog_confirm_set_confirmed(leaving->question, leaving->answer == kLeave);
  webkit_script_dialog_close(leaving->question);
  webkit_script_dialog_unref(leaving->question);
  if (leaving->answer == kStay) give_up(leaving->clearing);
  delete leaving;
}

// A page that asks to stay while being left for the clearing is asked about
// here rather than by the engine, whose answer the program could not see: no
// load follows Stay, and the clearing would wait for whichever load came next.
gboolean ask_before_leaving(WebKitWebView* web_view, WebKitScriptDialog* question, gpointer user_data) {
  if (webkit_script_dialog_get_dialog_type(question) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(web_view));
  auto* clearing = static_cast<Clearing*>(user_data);
  GtkWidget* dialog = question_dialog(GTK_IS_WINDOW(window) ? GTK_WINDOW(window) : nullptr,
                                      {GTK_MESSAGE_QUESTION, clearing->leaving, kStay, kLeave});
  auto* leaving = new Leaving{clearing, webkit_script_dialog_ref(question)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_leave_response), leaving);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_leave_dialog_gone), leaving);
  gtk_widget_show(dialog);
  return TRUE;
}

void on_response(GtkDialog* dialog, int response, gpointer user_data) {
  auto* clearing = static_cast<Clearing*>(user_data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response != GTK_RESPONSE_ACCEPT) return give_up(clearing);
  g_signal_connect(clearing->web_view, "script-dialog", G_CALLBACK(ask_before_leaving), clearing);
  g_signal_connect(clearing->web_view, "load-changed", G_CALLBACK(clear_once_left), clearing);
  webkit_web_view_load_uri(clearing->web_view, kBlankUri);
}

}  // namespace

void ask_to_clear_website_data(GtkWindow* window, WebKitWebView* web_view, const std::string& start_uri,
                               const Texts& texts) {
  GtkWidget* dialog =
      question_dialog(window, {GTK_MESSAGE_WARNING, texts.clear_data, GTK_RESPONSE_CANCEL, GTK_RESPONSE_ACCEPT});
  auto* clearing = new Clearing{WEBKIT_WEB_VIEW(g_object_ref(web_view)), start_uri, texts.leave_to_clear};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), clearing);
  gtk_widget_show(dialog);
}

}  // namespace shell::gtk
