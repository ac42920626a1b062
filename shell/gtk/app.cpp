#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <set>

#include "shell/app.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/menu.h"
#include "shell/gtk/web_context.h"
#include "shell/gtk/web_window.h"

namespace shell {
namespace {

class GtkApp final : public App, public AppHandle {
 public:
  GtkApp(AppConfig config, SetupHook setup, WindowFactory window_factory)
      : config_(std::move(config)),
        setup_(std::move(setup)),
        window_factory_(std::move(window_factory)),
        application_(gtk_application_new(config_.identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS)) {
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
    events_.listen(event, std::move(listener));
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
    auto window = gtk::create_web_window(application_.get(), web_context_.get(), config_, description);
    if (!window) return window.error();
    labels_.insert(description.label);
    free_label_when_destroyed(*window, description.label);
    return std::nullopt;
  }

 private:
  void free_label_when_destroyed(GtkWindow* window, const std::string& label) {
    struct Release {
      std::set<std::string>& labels;
      std::string label;
    };
    g_signal_connect_data(
        window, "destroy",
        G_CALLBACK(+[](GtkWidget*, gpointer release) {
          static_cast<Release*>(release)->labels.erase(static_cast<Release*>(release)->label);
        }),
        new Release{labels_, label}, [](gpointer release, GClosure*) { delete static_cast<Release*>(release); },
        GConnectFlags{});
  }

  // Runs in the primary instance only, before the first activation.
  static void on_startup(GApplication* application, gpointer self) {
    auto& app = *static_cast<GtkApp*>(self);
    gtk::install_default_menu(GTK_APPLICATION(application), app.config_);
    app.web_context_ = gtk::make_web_context(app.config_);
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

  AppConfig config_;
  SetupHook setup_;
  WindowFactory window_factory_;
  EventBus events_;
  gtk::GObjectPtr<GtkApplication> application_;
  gtk::GObjectPtr<WebKitWebContext> web_context_;
  std::set<std::string> labels_;
  bool set_up_ = false;
  Status setup_error_;
};

}  // namespace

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
  return std::unique_ptr<App>(std::make_unique<GtkApp>(std::move(config), std::move(setup_), std::move(window_factory_)));
}

}  // namespace shell
