#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <set>

#include "shell/app.h"
#include "shell/bridge/dispatch.h"
#include "shell/bridge/events.h"
#include "shell/bridge/resource_table.h"
#include "shell/bridge/task_queue.h"
#include "shell/gtk/accessible_root.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/engine/web_context.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/graceful_ending.h"
#include "shell/gtk/image_decoder/helper_processes.h"
#include "shell/gtk/menus/default_menu.h"
#include "shell/gtk/operations/carried_operations.h"
#include "shell/gtk/window/screen_reader.h"
#include "shell/gtk/window/web_window.h"
#include "shell/operations/default_operations.h"

namespace shell {
namespace {

class GtkApp final : public App, public AppHandle {
 public:
  GtkApp(AppConfig config, CommandHandler commands, SetupHook setup, WindowFactory window_factory)
      : config_(std::move(config)),
        setup_(std::move(setup)),
        window_factory_(std::move(window_factory)),
        events_(
            [this](std::function<void()> work) { worker_.post(std::move(work)); },
            [this](const std::string& webview, const std::string& document, const std::vector<std::int64_t>& listeners,
                   const std::string& event, const std::string& payload) {
              if (auto found = web_views_.find(webview); found != web_views_.end()) {
                gtk::deliver_to_page(found->second, document, encode_event(listeners, event, payload));
              }
            }),
        operations_(default_operations()),
        dispatcher_(operations_, config_.permissions, std::move(commands)),
        application_(gtk_application_new(config_.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS)) {
    gtk::add_carried_operations(operations_, {config_, events_, resources_, image_decoder_, application_.get()});
    g_signal_connect(application_.get(), "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(application_.get(), "activate", G_CALLBACK(on_activate), this);
  }

  std::optional<RunFailure> run() override {
    // Arguments are never handed on: the program takes none.
    const int status = g_application_run(G_APPLICATION(application_.get()), 0, nullptr);
    if (setup_error_) return RunFailure{RunFailure::Stage::SetUp, *setup_error_};
    if (status != 0) {
      return RunFailure{RunFailure::Stage::EventLoop, {"the event loop ended with status " + std::to_string(status)}};
    }
    return std::nullopt;
  }

  void listen_global(const std::string& event, EventListener listener) override {
    events_.listen_global(event, std::move(listener));
  }

  void emit(const std::string& event, const std::string& payload) override {
    events_.emit(event, payload, std::nullopt);
  }

  Status create_window(const WindowDescription& description) override {
    if (labels_.contains(description.label)) {
      return Error{"a window labelled \"" + description.label + "\" already exists"};
    }
    if (window_factory_) {
      Status failure = window_factory_(description);
      if (!failure) labels_.insert(description.label);
      return failure;
    }
    auto window = gtk::create_web_window(
        application_.get(), web_context_.get(), config_, description,
        {&dispatcher_, [this](const std::string& label, const std::optional<std::string>& document) {
           show_document(label, document);
         }});
    if (!window) return window.error();
    labels_.insert(description.label);
    web_views_[description.label] = window->web_view;
    forget_when_destroyed(window->window, description.label);
    return std::nullopt;
  }

 private:
  // A document that is no longer shown takes its resources and any menu it put
  // up with it; its listeners stay with it, as it may come back from the page cache.
  void show_document(const std::string& label, const std::optional<std::string>& document) {
    if (document)
      resources_.keep_document_only(label, *document);
    else
      resources_.forget_web_view(label);
  }

  // A sandboxed web process hears only of the screen readers that ran when it
  // started: the engine's sandbox passes it no later news of them. Its pages
  // are told, since only a new web process would be heard.
  void tell_pages_a_screen_reader_cannot_hear_them() {
    if (!web_context_ || !webkit_web_context_get_sandbox_enabled(web_context_.get())) return;
    for (const auto& label : labels_) events_.emit("shell:screen_reader_unheard", "null", label);
  }

  // A closed window frees its label, and its page goes.
  void forget_when_destroyed(GtkWindow* window, const std::string& label) {
    struct Release {
      GtkApp& app;
      std::string label;
    };
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
          auto& release = *static_cast<Release*>(data);
          release.app.labels_.erase(release.label);
          release.app.web_views_.erase(release.label);
          release.app.events_.forget_web_view(release.label);
          release.app.resources_.forget_web_view(release.label);
        }),
        new Release{*this, label}, [](gpointer release, GClosure*) { delete static_cast<Release*>(release); },
        GConnectFlags{});
  }

  // Runs in the primary instance only, before the first activation.
  static void on_startup(GApplication* application, gpointer self) {
    auto& app = *static_cast<GtkApp*>(self);
    gtk::install_default_menu(GTK_APPLICATION(application), app.config_);
    app.web_context_ = gtk::make_web_context(app.config_, app.sandbox_check_);
  }

  // The first activation sets the application up; a later one comes from a
  // second launch and brings the existing window to the front.
  static void on_activate(GApplication* application, gpointer self) {
    auto& app = *static_cast<GtkApp*>(self);
    if (app.set_up_) {
      if (GtkWindow* window = gtk_application_get_active_window(GTK_APPLICATION(application))) {
        gtk_window_present(window);
      }
      return;
    }
    app.set_up_ = true;
    if (app.setup_) app.setup_error_ = app.setup_(app);
    if (app.setup_error_) g_application_quit(application);
  }

  gtk::SandboxCheck sandbox_check_;  // first, to overlap the rest of start-up
  // Torn down from the bottom up: the windows are gone once run() returns, then
  // the web context goes, whose asset scheme reads config_, then the application.
  AppConfig config_;
  SetupHook setup_;
  WindowFactory window_factory_;
  EventHub events_;
  TaskQueue worker_;  // declared after the listeners its work calls, so it stops before they go
  OperationTable operations_;
  Dispatcher dispatcher_;
  std::map<std::string, WebKitWebView*> web_views_;  // by label, while their windows live
  gtk::GObjectPtr<GtkApplication> application_;
  ResourceTable resources_;  // its menus reach the application and its windows, so it goes first
  // Goes before the resources its decodes would add to.
  gtk::ImageDecoder image_decoder_{sandbox_check_};
  gtk::GracefulEnding ending_{application_.get()};
  gtk::GObjectPtr<WebKitWebContext> web_context_;
  std::set<std::string> labels_;
  // Goes before what it tells reaches: the labels, the web context and the events.
  gtk::ScreenReaderWatch screen_reader_watch_{[this](bool running) {
    if (running) tell_pages_a_screen_reader_cannot_hear_them();
  }};
  bool set_up_ = false;
  Status setup_error_;
};

}  // namespace

AppBuilder& AppBuilder::command_handler(CommandHandler handler) {
  command_handler_ = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::window_factory(WindowFactory factory) {
  window_factory_ = std::move(factory);
  return *this;
}

Result<std::unique_ptr<App>> AppBuilder::build(AppConfig config) {
  if (!g_application_id_is_valid(config.identifier.c_str())) {
    return Error{"\"" + config.identifier + "\" is not a valid application identifier"};
  }
  g_set_prgname(config.package_name.c_str());
  g_set_application_name(config.product_name.c_str());
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = g_getenv("DISPLAY");
    return Error{std::string("cannot open display") + (display ? std::string(" ") + display : " (DISPLAY is not set)")};
  }
  gtk::name_accessible_root();
  return std::unique_ptr<App>(std::make_unique<GtkApp>(std::move(config), std::move(command_handler_),
                                                       std::move(setup_), std::move(window_factory_)));
}

}  // namespace shell
