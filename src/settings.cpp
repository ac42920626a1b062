/*
 * Assembles the application's whole configuration in one expression from build settings, embedded
 * resources and the player's texts.
 */
#include "src/settings.h"

#include "corvadel/build_settings.h"
#include "shell/operations/default_operations.h"
#include "src/embedded.h"
#include "src/texts.h"

namespace corvadel {

// Some values must agree with others elsewhere. The asset "/index.html" serves the start path set
// in set_up_main_window, and the grant's label "main" must equal that window's label for its pages
// to get the operations. The icon's width and height must fit the embedded raw RGBA: 32 * 32 * 4 =
// 4096 bytes.
shell::AppConfig make_app_config() {
  return shell::AppConfig{
      .product_name = "Corvadel",
      .version = std::string(build::kVersion),
      .identifier = "com.corvadel.desktop",
      .description = "Corvadel Solitaire \u2014 native desktop wrapper",
      .package_name = "corvadel-desktop",
      .authors = {},
      .package_type = std::string(build::kPackageType),
      .icon_paths = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                     "icons/icon.ico", "icons/icon.png"},
      .default_window_icon = {.width = 32, .height = 32, .pixels = embedded::window_icon_rgba()},
      .assets = {{"/index.html", {.mime_type = "text/html", .bytes = embedded::start_page()}}},
      .content_security_policy = std::nullopt,
      .page_bridge_global = "__CORVADEL_SHELL__",
      .permissions = {.grants = {{
                          .window_label = "main",
                          .local_pages = true,
                          .remote_domains = {std::string(build::kSiteDomain), std::string(build::kHostingDomain)},
                          .operations = shell::default_operations(),
                      }}},
      .texts = player_texts("Corvadel"),
  };
}

}  // namespace corvadel
