/*
 * Checks the application's configuration by building it afresh in each test with make_app_config()
 * and comparing the result, so the tests share no state and may run in any order. Values that come
 * from the build, such as the game's URL and the two granted domains, are compared with the
 * corvadel::build constants, while the other expected values are written out here and must change
 * along with the configuration.
 */
#include "src/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "corvadel/build_settings.h"
#include "shell/operations/default_operations.h"

namespace {

std::string text_of(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Settings, EmbedsExactlyTheStartPageWithTheGameUrlFilledIn) {
  const auto config = corvadel::make_app_config();
  ASSERT_EQ(config.assets.size(), 1u);
  const auto& page = config.assets.at("/index.html");
  EXPECT_EQ(page.mime_type, "text/html");
  const std::string html = text_of(page.bytes);
  const std::string game_url(corvadel::build::kGameUrl);
  EXPECT_NE(html.find("var GAME_URL = \"" + game_url + "\";"), std::string::npos);
  EXPECT_NE(html.find("content=\"0;url=" + game_url + "\""), std::string::npos);
  EXPECT_NE(html.find("var TIMEOUT_MS = 10000;"), std::string::npos);
  // No '@' may appear anywhere in the page, so even a CSS at-rule or a mail address in it would
  // fail here.
  EXPECT_EQ(html.find('@'), std::string::npos) << "a build setting was left unsubstituted";
}

TEST(Settings, WindowIconIsTheDecodedTileImage) {
  const auto icon = corvadel::make_app_config().default_window_icon;
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  // 32 * 32 pixels of 4 bytes make 4096. This must stop the test on failure, because `alpha`
  // indexes the pixels unchecked: (16, 16) reads byte (16 * 32 + 16) * 4 + 3 = 2115.
  ASSERT_EQ(icon.pixels.size(), 4096u);
  // The tile's face fills the middle of the image, while the corners are transparent.
  const auto alpha = [&](int x, int y) { return icon.pixels[(y * 32 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(16, 16), 255);
  EXPECT_EQ(alpha(0, 0), 0);
}

TEST(Settings, DescribeTheApplication) {
  const auto config = corvadel::make_app_config();
  EXPECT_EQ(config.product_name, "Corvadel");
  EXPECT_EQ(config.version, "0.4.0");
  EXPECT_EQ(config.identifier, "com.corvadel.desktop");
  EXPECT_EQ(config.description, "Corvadel Solitaire \xE2\x80\x94 native desktop wrapper");
  EXPECT_EQ(config.package_name, "corvadel-desktop");
  EXPECT_TRUE(config.authors.empty());
  EXPECT_EQ(config.icon_paths, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                                         "icons/icon.icns", "icons/icon.ico", "icons/icon.png"}));
  EXPECT_FALSE(config.content_security_policy);
}

TEST(Settings, GrantTheDefaultOperationsToLocalAndGamePagesOfTheMainWindow) {
  const auto permissions = corvadel::make_app_config().permissions;
  ASSERT_EQ(permissions.grants.size(), 1u);
  const auto& grant = permissions.grants.front();
  EXPECT_EQ(grant.window_label, "main");
  EXPECT_TRUE(grant.local_pages);
  EXPECT_EQ(grant.remote_domains, (std::vector<std::string>{std::string(corvadel::build::kSiteDomain),
                                                            std::string(corvadel::build::kHostingDomain)}));
  EXPECT_EQ(grant.operations, shell::default_operations());
  // With the equality above, this also keeps open_external out of the default operations
  // themselves.
  EXPECT_FALSE(grant.operations.contains("open_external"));
}

}  // namespace
