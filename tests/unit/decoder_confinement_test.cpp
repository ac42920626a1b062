// The image decoder's confinement, seen from inside helpers the program starts
// its own way (ImageDecoder), bare and inside bubblewrap: what a helper taken
// over by its image could try fails, while the same helper decodes.

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "encoded_images.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/image_decoder/helper_processes.h"

namespace {

using namespace encoded_images;
namespace decoder = shell::gtk::image_decoder;

constexpr Rgba kOrange{255, 128, 0, 255};

class DecoderConfinement : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (sandboxed()) {
      if (const auto failure = sandbox_.wait()) GTEST_SKIP() << "bubblewrap cannot run here: " << *failure;
    }
  }
  bool sandboxed() const { return GetParam(); }

  // The decoder's answer to `bytes`, once the main loop has had it.
  shell::gtk::ImageDecoder::Decoded decoded(const std::string& bytes) {
    std::optional<shell::gtk::ImageDecoder::Decoded> answer;
    decoder_.decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                    [&answer](shell::gtk::ImageDecoder::Decoded decoded) { answer = std::move(decoded); });
    while (!answer) g_main_context_iteration(nullptr, TRUE);
    return std::move(*answer);
  }

  // A helper asked to try `probe` once confined, then to decode an orange pixel.
  shell::gtk::ImageDecoder::Decoded probed(const std::string& probe) {
    return decoded(std::string(decoder::kProbeRequest) + probe + "\n" + png(1, 1, {kOrange}));
  }

 private:
  shell::gtk::SandboxCheck sandbox_ =
      GetParam() ? shell::gtk::SandboxCheck() : shell::gtk::SandboxCheck("bare, as the test asks");
  shell::gtk::ImageDecoder decoder_{sandbox_, decoder::Probes::accepted};
};

INSTANTIATE_TEST_SUITE_P(Bare, DecoderConfinement, testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Sandboxed, DecoderConfinement, testing::Values(true));

TEST_P(DecoderConfinement, RefusesWhatDecodingDoesNotNeedAndStillDecodes) {
  g_autofree char* home_file = g_build_filename(g_get_home_dir(), "image-decoder-probe-XXXXXX", nullptr);
  const int fd = g_mkstemp(home_file);
  ASSERT_GE(fd, 0) << "cannot make a file in the home, " << g_get_home_dir();
  close(fd);
  const std::string probes[] = {"fork",          "unshare", "socket",
                                "shared_memory", "memfd",   std::string("open ") + home_file};
  for (const std::string& probe : probes) {
    const auto answer = probed(probe);
    if (!answer) {
      ADD_FAILURE() << probe << ": " << answer.error().message;
      continue;
    }
    const GdkPixbuf* image = answer->get();
    ASSERT_EQ(gdk_pixbuf_get_width(image), 1) << probe;
    const guchar* pixel = gdk_pixbuf_read_pixels(image);
    EXPECT_EQ((Rgba{pixel[0], pixel[1], pixel[2], pixel[3]}), kOrange) << probe;
  }
  g_unlink(home_file);
}

// The probes are tried, not passed over: one the helper does not know is refused.
TEST_P(DecoderConfinement, RefusesAProbeItDoesNotKnow) {
  const auto answer = probed("telepathy");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().message, "no probe is named telepathy");
}

// The program's own decoder takes a probe request for what it is, bytes of no image:
// a page cannot have the helper try anything.
TEST_P(DecoderConfinement, TheProgramsDecoderTakesNoProbes) {
  shell::gtk::SandboxCheck sandbox =
      sandboxed() ? shell::gtk::SandboxCheck() : shell::gtk::SandboxCheck("bare, as the test asks");
  shell::gtk::ImageDecoder programs{sandbox};
  std::optional<shell::gtk::ImageDecoder::Decoded> answer;
  const std::string bytes = std::string(decoder::kProbeRequest) + "telepathy\n" + png(1, 1, {kOrange});
  programs.decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                  [&answer](shell::gtk::ImageDecoder::Decoded decoded) { answer = std::move(decoded); });
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  ASSERT_FALSE(*answer) << "the probe request was taken off the bytes";
  EXPECT_NE(answer->error().message, "no probe is named telepathy");
}

}  // namespace
