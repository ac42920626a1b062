// One item of a page's menu changed, on a menu of the largest size a page may
// make (4,096 items) shown in a window's menu bar: "menu.set_checked" and
// "menu.set_text" as the page calls them, beside making the whole menu afresh,
// which any change cost before. Needs a display (tests/bench/run starts Xvfb).
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "shell/gtk/menus/page_menu.h"
#include "shell/operations/menu_edits.h"

namespace {

using nlohmann::json;

constexpr int kSubmenus = 16;
constexpr int kItemsPerSubmenu = static_cast<int>(shell::kMaxPageMenuItems) / kSubmenus - 1;

// A window with a menu bar showing the largest menu: 16 submenus of check items.
struct Shown {
  GtkApplication* application = gtk_application_new("com.corvadel.desktop.menubench", G_APPLICATION_NON_UNIQUE);
  GtkWidget* window;
  shell::gtk::PageMenu* menu;

  Shown() {
    g_application_register(G_APPLICATION(application), nullptr, nullptr);
    window = gtk_application_window_new(application);
    GtkWidget* bar = gtk_menu_bar_new();
    gtk_container_add(GTK_CONTAINER(window), bar);
    g_object_set_data(G_OBJECT(window), shell::gtk::kMenuBarKey, bar);
    gtk_widget_show_all(window);
    std::vector<shell::MenuItem> submenus;
    for (int s = 0; s < kSubmenus; ++s) {
      shell::MenuItem submenu;
      submenu.kind = shell::MenuItem::Kind::Submenu;
      submenu.text = "Menu " + std::to_string(s);
      for (int i = 0; i < kItemsPerSubmenu; ++i) {
        shell::MenuItem item;
        item.kind = shell::MenuItem::Kind::Check;
        item.id = "item" + std::to_string(s * kItemsPerSubmenu + i);
        item.text = "Item " + std::to_string(i);
        submenu.items.push_back(std::move(item));
      }
      submenus.push_back(std::move(submenu));
    }
    menu = new shell::gtk::PageMenu(application, GTK_WINDOW(window), [](const auto&) {});
    menu->menu() = shell::MenuModel(std::move(submenus));
    menu->changed();
    menu->show_in_bar(GTK_WINDOW(window));
    settle();
  }

  static void settle() {
    while (gtk_events_pending()) gtk_main_iteration();
  }
};

Shown& shown() {
  static Shown* shown = new Shown;  // lives as long as the process
  return *shown;
}

const shell::MenuEdit& edit(std::string_view name) {
  const auto edits = shell::menu_edits();
  return *std::find_if(edits.begin(), edits.end(), [&](const auto& each) { return each.name == name; });
}

void BM_SetCheckedOnTheLargestMenu(benchmark::State& state) {
  Shown& window = shown();
  const shell::MenuEdit& set_checked = edit("menu.set_checked");
  const shell::MenuEditContext context{window.menu->menu().size(), nullptr};
  bool checked = false;
  for (auto _ : state) {
    checked = !checked;
    const json args{{"rid", 1}, {"id", "item2000"}, {"checked", checked}};
    shell::MenuCall call{set_checked.name, window.menu->menu(), args, context};
    benchmark::DoNotOptimize(set_checked.run(call));
    window.menu->item_changed(*call.change.item);
    Shown::settle();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetCheckedOnTheLargestMenu)->Unit(benchmark::kMicrosecond);

// A label changed shows its submenu (255 items) afresh, not the whole menu.
void BM_SetTextOnTheLargestMenu(benchmark::State& state) {
  Shown& window = shown();
  const shell::MenuEdit& set_text = edit("menu.set_text");
  const shell::MenuEditContext context{window.menu->menu().size(), nullptr};
  int round = 0;
  for (auto _ : state) {
    const json args{{"rid", 1}, {"id", "item2000"}, {"text", "Item " + std::to_string(++round)}};
    shell::MenuCall call{set_text.name, window.menu->menu(), args, context};
    benchmark::DoNotOptimize(set_text.run(call));
    window.menu->list_changed(*call.change.list);
    Shown::settle();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetTextOnTheLargestMenu)->Unit(benchmark::kMillisecond);

void BM_WholeLargestMenuAfresh(benchmark::State& state) {
  Shown& window = shown();
  for (auto _ : state) {
    window.menu->changed();
    Shown::settle();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WholeLargestMenuAfresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
