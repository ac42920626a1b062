// One item of a page's menu changed, on a menu of the largest size a page may
// make (4,096 items) shown in a window's menu bar: "menu.set_checked" and
// "menu.set_text" as the page calls them, beside making the whole menu afresh,
// which any change cost before. Needs a display (tests/bench/run starts Xvfb).
//
// With --blocking it drives the "menu.*" operations themselves, as the bridge
// calls them, on a flat list of 4,095 items in one submenu of the menu bar, and
// prints for each call how long the main loop was blocked at the longest
// stretch and when the call was answered: single-item edits, and the same menu
// with every item showing one 4096x4096 image as its icon beside it without.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/bridge/operation_table.h"
#include "shell/bridge/resource_table.h"
#include "shell/gtk/menus/page_menu.h"
#include "shell/gtk/operations/image_budget.h"
#include "shell/gtk/operations/image_operations.h"
#include "shell/gtk/operations/menu_operations.h"
#include "shell/gtk/window/window_label.h"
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
    // Each submenu shown once, as a player opening it does: its entries are
    // made then, and the bar's widgets for them.
    GList* titles = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* title = titles; title; title = title->next) {
      GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title->data));
      gtk_widget_show(submenu);
      gtk_widget_hide(submenu);
    }
    g_list_free(titles);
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

// A label changed changes its entry alone.
void BM_SetTextOnTheLargestMenu(benchmark::State& state) {
  Shown& window = shown();
  const shell::MenuEdit& set_text = edit("menu.set_text");
  const shell::MenuEditContext context{window.menu->menu().size(), nullptr};
  int round = 0;
  for (auto _ : state) {
    const json args{{"rid", 1}, {"id", "item2000"}, {"text", "Item " + std::to_string(++round)}};
    shell::MenuCall call{set_text.name, window.menu->menu(), args, context};
    benchmark::DoNotOptimize(set_text.run(call));
    window.menu->entry_changed(*call.change.item);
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

// --blocking: the operations as the bridge calls them.
namespace blocking {

constexpr int kFlatItems = static_cast<int>(shell::kMaxPageMenuItems) - 1;  // and the submenu holding them
constexpr int kSide = 4096;
constexpr int kCallsEach = 20;

double now_ms() { return double(g_get_monotonic_time()) / 1000.0; }

struct Timed {
  double longest_ms;  // the longest the main loop was busy at a stretch, from the call until it settled
  double answer_ms;   // from the call until its answer
  shell::CommandResult answer = nlohmann::json(nullptr);
};

// A labelled window with a menu bar and a web view (never loaded), and the
// operations of a page in it, which holds one 4096x4096 image.
struct Bed {
  GtkApplication* application = gtk_application_new("com.corvadel.desktop.menublockingbench", G_APPLICATION_NON_UNIQUE);
  GtkWidget* window = nullptr;
  shell::ResourceTable resources;
  shell::OperationTable table;
  const shell::Caller caller{"main", "main", "https://game.corvadel.com/", "document"};
  std::int64_t image = 0;
  GtkWidget* submenu = nullptr;  // popped up

  Bed() {
    g_application_register(G_APPLICATION(application), nullptr, nullptr);
    window = gtk_application_window_new(application);
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* view = webkit_web_view_new();
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), view, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_object_set_data(G_OBJECT(window), shell::gtk::kMenuBarKey, bar);
    shell::gtk::set_window_label(GTK_WINDOW(window), WEBKIT_WEB_VIEW(view), "main");
    gtk_widget_show_all(window);
    shell::gtk::add_menu_operations(table, resources, application, std::make_shared<shell::gtk::ImageBudget>(),
                                    [](const std::string&, const std::string&) {});
    // A smooth picture, as a few-KB PNG of that size holds.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide);
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        guchar* pixel = pixels + std::size_t(y) * stride + x * 4;
        pixel[0] = guchar(x * 255 / kSide), pixel[1] = guchar(y * 255 / kSide), pixel[2] = 128, pixel[3] = 255;
      }
    }
    image = *resources.add(caller, std::make_unique<shell::gtk::Image>(shell::gtk::GObjectPtr<GdkPixbuf>(pixbuf)));
    settle();
  }

  static void settle() {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }

  // Calls `name` and runs the main loop until the call is answered and all
  // that it set off has run, timing each stretch of work.
  Timed call(const std::string& name, const nlohmann::json& args) {
    settle();
    std::optional<shell::CommandResult> answer;
    double answered = 0;
    const double start = now_ms();
    (*table.find(name))(args, caller, [&](shell::CommandResult result) {
      answered = now_ms();
      answer = std::move(result);
    });
    double longest = now_ms() - start;
    while (!answer || g_main_context_pending(nullptr)) {
      const double before = now_ms();
      if (g_main_context_iteration(nullptr, FALSE)) longest = std::max(longest, now_ms() - before);
    }
    return {longest, answered - start, std::move(*answer)};
  }

  std::int64_t flat_menu(bool icons, Timed* made, Timed* shown) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < kFlatItems; ++i) {
      nlohmann::json item{{"id", "item" + std::to_string(i)}, {"text", "Item " + std::to_string(i)}};
      if (icons) item["icon"] = image;
      items.push_back(std::move(item));
    }
    Timed menu = call("menu.new", {{"items", {{{"id", "game"}, {"text", "Game"}, {"items", std::move(items)}}}}});
    const std::int64_t rid = menu.answer->get<std::int64_t>();
    Timed bar = call("menu.set_as_window_menu", {{"rid", rid}});
    if (made) *made = std::move(menu);
    if (shown) *shown = std::move(bar);
    return rid;
  }

  // Pops up the bar's first submenu, as a player clicking its title does.
  Timed open_submenu() {
    settle();
    const double start = now_ms();
    auto* bar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), shell::gtk::kMenuBarKey));
    GList* titles = gtk_container_get_children(GTK_CONTAINER(bar));
    auto* title = static_cast<GtkWidget*>(titles->data);
    g_list_free(titles);
    submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
    g_object_add_weak_pointer(G_OBJECT(submenu), reinterpret_cast<gpointer*>(&submenu));
    gtk_menu_popup_at_widget(GTK_MENU(submenu), title, GDK_GRAVITY_SOUTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    double longest = now_ms() - start;
    while (g_main_context_pending(nullptr)) {
      const double before = now_ms();
      g_main_context_iteration(nullptr, FALSE);
      longest = std::max(longest, now_ms() - before);
    }
    return {longest, now_ms() - start};
  }

  void close_submenu() {
    if (submenu) {
      gtk_menu_popdown(GTK_MENU(submenu));
      g_object_remove_weak_pointer(G_OBJECT(submenu), reinterpret_cast<gpointer*>(&submenu));
    }
    submenu = nullptr;
    settle();
  }

  void close(std::int64_t rid) {
    resources.close(caller, rid);
    settle();
  }
};

struct Figures {
  std::vector<double> longest, answer;
  void add(const Timed& timed) {
    if (!timed.answer) std::fprintf(stderr, "refused: %s\n", timed.answer.error().message.c_str());
    longest.push_back(timed.longest_ms);
    answer.push_back(timed.answer_ms);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
double largest(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

void print(const char* what, const Figures& figures) {
  std::printf("%-62s blocks %7.1f ms (longest %7.1f)   answered %7.1f ms (median of %zu)\n", what,
              median(figures.longest), largest(figures.longest), median(figures.answer), figures.longest.size());
}

// `edit` on items spread over the list, kCallsEach times.
Figures edits(Bed& bed, std::int64_t rid, const char* name, const std::function<nlohmann::json(int)>& value) {
  Figures figures;
  for (int i = 0; i < kCallsEach; ++i) {
    nlohmann::json args = value(i);
    args["rid"] = rid;
    if (!args.contains("id")) args["id"] = "item" + std::to_string((i * 997) % kFlatItems);
    figures.add(bed.call(name, args));
  }
  return figures;
}

// The single-item edits, `where` the list is.
void single_item_edits(Bed& bed, std::int64_t rid, const std::string& where) {
  const auto row = [&where](const char* what) { return std::string(what) + ", " + where; };
  print(row("menu.set_text").c_str(), edits(bed, rid, "menu.set_text", [](int i) {
          return nlohmann::json{{"text", "Item " + std::to_string(i)}};
        }));
  print(row("menu.set_accelerator").c_str(), edits(bed, rid, "menu.set_accelerator", [](int i) {
          return nlohmann::json{{"accelerator", i % 2 ? nlohmann::json(nullptr) : nlohmann::json("Ctrl+F5")}};
        }));
  // Set, then unset, on one item: an icon no other item shows is made again each time.
  print(row("menu.set_icon, set and unset").c_str(), edits(bed, rid, "menu.set_icon", [&bed](int i) {
          return nlohmann::json{{"id", "item" + std::to_string((i / 2 * 997) % kFlatItems)},
                                {"icon", i % 2 ? nlohmann::json(nullptr) : nlohmann::json(bed.image)}};
        }));
  print(row("menu.set_enabled (no entry changed)").c_str(), edits(bed, rid, "menu.set_enabled", [](int i) {
          return nlohmann::json{{"enabled", i % 2 == 1}};
        }));
}

void run() {
  Bed bed;
  for (bool icons : {false, true}) {
    const std::string with = icons ? "every item with the icon" : "no icons";
    std::printf("-- a flat list of 4,095 items in one submenu of the menu bar, %s\n", with.c_str());
    Figures made, shown;
    std::int64_t rid = 0;
    for (int round = 0; round < 5; ++round) {
      if (rid) bed.close(rid);
      Timed menu, bar;
      rid = bed.flat_menu(icons, &menu, &bar);
      made.add(menu);
      shown.add(bar);
    }
    print("menu.new, the whole menu of 4,096 items", made);
    print("menu.set_as_window_menu", shown);
    // Opened, closed and opened again: the first time, its entries and widgets are made.
    Figures opened, reopened;
    opened.add(bed.open_submenu());
    bed.close_submenu();
    reopened.add(bed.open_submenu());
    bed.close_submenu();
    print("the submenu opened the first time (GTK makes its widgets)", opened);
    print("the submenu opened again", reopened);
    single_item_edits(bed, rid, "submenu closed");
    bed.open_submenu();
    single_item_edits(bed, rid, "submenu open on the screen");
    bed.close_submenu();
    bed.open_submenu();
    bed.close_submenu();
    print("menu.set_text on the submenu's own title, opened before", edits(bed, rid, "menu.set_text", [](int i) {
            return nlohmann::json{{"id", "game"}, {"text", "Game " + std::to_string(i)}};
          }));
    bed.close(rid);
  }
}

}  // namespace blocking

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc > 1 && std::strcmp(argv[1], "--blocking") == 0) {
    blocking::run();
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
