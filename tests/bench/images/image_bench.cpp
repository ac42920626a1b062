// The image benchmark: "image.from_bytes" of a 64x64 PNG icon and of a
// 1024x1024 PNG, timed end to end by a page, beside the same bytes decoded by
// the helper alone (no bridge) and decoded in this process, as pages' images
// were before the helper; and what starting the helper costs, timed on bytes it
// refuses at once. Prints medians and 95th percentiles in milliseconds.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/image_decoder/helper_processes.h"
#include "shell/operations/default_operations.h"
#include "tests/support/main_window_app.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kHelperRuns = 100;
constexpr int kInProcessRuns = 100;

// A PNG of a smooth gradient, as an icon or a picture compresses.
Bytes gradient_png(int side) {
  // Eight-bit RGB with alpha, so each pixel takes the four bytes that the loops below step by.
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  // Rows may be padded, so each one is found by the stride and not by side * 4.
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      guchar* pixel = pixels + y * stride + x * 4;
      // Integer division keeps the ramps just under 255: with side 64 the last column gives 63 *
      // 255 / 64 = 251, so the cast to a byte loses nothing.
      pixel[0] = guchar(x * 255 / side), pixel[1] = guchar(y * 255 / side), pixel[2] = 128, pixel[3] = 255;
    }
  }
  gchar* buffer = nullptr;
  gsize length = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &length, "png", nullptr, nullptr);
  Bytes bytes(buffer, buffer + length);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

double milliseconds_since(gint64 start) { return double(g_get_monotonic_time() - start) / 1000.0; }

// Takes its own copy of the times because it sorts them. There must be at least one.
void print(const char* what, std::vector<double> times) {
  std::sort(times.begin(), times.end());
  // For an even count this is the upper of the two middle values: of 100 times, index 50.
  const double median = times[times.size() / 2];
  // Of 100 times this is index 95, of 50 it is index 47.
  const double p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
  std::printf("%-58s median %7.2f ms   95th percentile %7.2f ms   (%zu runs)\n", what, median, p95, times.size());
}

std::vector<double> in_process(const Bytes& bytes) {
  std::vector<double> times;
  for (int i = 0; i < kInProcessRuns; ++i) {
    const gint64 start = g_get_monotonic_time();
    // A closed loader takes no more data, so every run needs a new one, and its creation is part
    // of the time.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), nullptr);
    gdk_pixbuf_loader_close(loader, nullptr);
    // Makes a new RGBA pixbuf even when the image already has alpha, so a full copy of the pixels
    // is timed too. The loader keeps its own pixbuf, which is why only the copy and the loader are
    // released, after the clock is read.
    GdkPixbuf* rgba = gdk_pixbuf_add_alpha(gdk_pixbuf_loader_get_pixbuf(loader), FALSE, 0, 0, 0);
    times.push_back(milliseconds_since(start));
    g_object_unref(rgba);
    g_object_unref(loader);
  }
  return times;
}

// Decodes `bytes` `runs` times through the helper, one after another, then calls `done` with the times.
void through_helper(shell::gtk::ImageDecoder& decoder, const Bytes& bytes, int runs,
                    std::function<void(std::vector<double>)> done, std::vector<double> times = {}) {
  if (int(times.size()) == runs) return done(std::move(times));
  const gint64 start = g_get_monotonic_time();
  // The next decode starts only from the answer to the one before, so runs never overlap. The
  // answer itself is ignored: a refusal counts as a run like a decoded image. `decoder` and
  // `bytes` are held by reference and must outlive the whole series, while the times travel along
  // by value.
  decoder.decode(bytes, [&decoder, &bytes, runs, done, times, start](shell::gtk::ImageDecoder::Decoded) mutable {
    times.push_back(milliseconds_since(start));
    through_helper(decoder, bytes, runs, done, std::move(times));
  });
}

struct Bench {
  Bytes icon = gradient_png(64);
  Bytes large = gradient_png(1024);
  Bytes refused = {'n', 'o', 'n', 'e'};
  shell::gtk::SandboxCheck sandbox;
  // Built from `sandbox`, which must therefore stay declared above it: members are made in this
  // order and destroyed in reverse.
  shell::gtk::ImageDecoder decoder{sandbox};

  // After the page's figures: the helper alone, then in this process, then the end.
  void finish(const nlohmann::json& page) {
    if (page.contains("error")) {
      std::printf("the page failed: %s\n", page["error"].get<std::string>().c_str());
      return g_application_quit(g_application_get_default());
    }
    std::printf("PNG sizes: icon 64x64 %zu bytes, 1024x1024 %zu bytes\n", icon.size(), large.size());
    print("image.from_bytes, 64x64 PNG, end to end (target: 25 ms)", page["icon"].get<std::vector<double>>());
    print("  the same, each 100 ms after the answer before", page["icon_apart"].get<std::vector<double>>());
    print("image.from_bytes, 1024x1024 PNG, end to end", page["large"].get<std::vector<double>>());
    // A true result from wait() means that bubblewrap cannot be used.
    std::printf("the helper runs %s\n", sandbox.wait() ? "bare: bubblewrap cannot run here" : "in bubblewrap");
    // Each series starts in the callback that ends the one before, which keeps them from competing
    // for the processor. The callbacks hold `this`, so the Bench must live until the last of them
    // has run.
    through_helper(decoder, refused, kHelperRuns, [this](std::vector<double> start_only) {
      print("helper start, bytes refused at once", start_only);
      through_helper(decoder, icon, kHelperRuns, [this](std::vector<double> icon_times) {
        print("helper alone, 64x64 PNG", icon_times);
        // Half the runs for the large image: 50.
        through_helper(decoder, large, kHelperRuns / 2, [this](std::vector<double> large_times) {
          print("helper alone, 1024x1024 PNG", large_times);
          // Decoding here blocks the main loop, so it waits until no helper answer is outstanding.
          print("in process, 64x64 PNG", in_process(icon));
          print("in process, 1024x1024 PNG", in_process(large));
          g_application_quit(g_application_get_default());
        });
      });
    });
  }
};

// A view, not a copy: `text` must outlive it unchanged.
std::span<const std::uint8_t> span_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// `page` with `name` replaced by `bytes` as a script's array.
std::string with_bytes(std::string page, const std::string& name, const Bytes& bytes) {
  std::string array = "[";
  for (std::uint8_t byte : bytes) array += std::to_string(byte) + ",";
  // Turns the last comma into the closing bracket: bytes 1 and 2 give "[1,2," and then "[1,2]".
  // `bytes` must not be empty, or the opening bracket would be the one overwritten.
  array.back() = ']';
  // Only the first occurrence is replaced, and `name` must occur in the page: otherwise replace()
  // throws std::out_of_range.
  return page.replace(page.find(name), name.size(), array);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s PAGE.html\n", argv[0]);
    return 2;
  }
  g_autofree char* page_text = nullptr;
  gsize page_length = 0;
  if (!g_file_get_contents(argv[1], &page_text, &page_length, nullptr)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  Bench bench;
  const std::string page =
      with_bytes(with_bytes(std::string(page_text, page_length), "ICON_BYTES", bench.icon), "LARGE_BYTES", bench.large);
  shell::AppConfig config;
  config.identifier = "com.corvadel.desktop.imagebench";
  config.page_bridge_global = "__BENCH_SHELL__";
  config.permissions.grants.push_back(
      {.window_label = "main", .local_pages = true, .remote_domains = {}, .operations = shell::default_operations()});
  // The asset points into `page`, which has to stay alive until the application has finished
  // running.
  config.assets = {{"/index.html", {"text/html", span_of(page)}}};

  auto failure = test_support::run_main_window_app(
      {.config = std::move(config),
       .commands = [&bench](const shell::CommandCall& call) -> std::optional<shell::CommandResult> {
         if (call.name != "report") return std::nullopt;
         bench.finish(call.args);
         return shell::CommandResult(nlohmann::json(nullptr));
       }});
  if (failure) {
    std::fprintf(stderr, "%s\n", failure->message.c_str());
    return 1;
  }
  return 0;
}
