// The image decoder helper as the program runs it, bare and inside bubblewrap:
// the pixels it answers with, what it refuses, and hostile images ending within
// its limits.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "encoded_images.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/image_decoder/decoder_command.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"

namespace {

using namespace std::chrono_literals;
using namespace encoded_images;
namespace decoder = shell::gtk::image_decoder;

// Where hostile images must have ended, refused or dead of the helper's limits.
constexpr auto kHostileDeadline = 3s;

// kClear is zero in its colours as well as its alpha.
constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

// Pixels lie row by row from the top, width * height of them. The default is 0x0 with no pixels,
// which is what decoded() returns after a failure, so check the size before calling at().
struct Image {
  int width = 0, height = 0;
  std::vector<Rgba> pixels;
  // Unchecked: at(28, 8) in an image 32 wide reads pixel 8 * 32 + 28 = 284.
  Rgba at(int x, int y) const { return pixels[y * width + x]; }
};

// Reads four bytes, least significant first, by starting at the last and shifting up: 00 10 00 00
// gives 0x1000 = 4096. The cast to an unsigned byte keeps bytes from 0x80 up from being
// sign-extended over the rest. The caller must know that four bytes are there.
std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// The image of an answer, or nothing when the answer is not one whole image.
std::optional<Image> image_in(const std::string& answer) {
  // le32 checks no bounds, so an answer too short for the header has to go before the sizes are
  // read.
  if (answer.size() < decoder::kHeaderBytes) return std::nullopt;
  Image image{static_cast<int>(le32(answer, 0)), static_cast<int>(le32(answer, 4)), {}};
  // The size must match exactly, so both a cut answer and trailing bytes fail: 3x2 pixels need the
  // header and 24 bytes. Widening the width first makes the whole product a size_t, which a large
  // claimed size would otherwise overflow as int.
  if (answer.size() != decoder::kHeaderBytes + std::size_t(image.width) * image.height * 4) return std::nullopt;
  // The check above leaves a whole number of four-byte pixels, so at + 3 stays inside the answer.
  for (std::size_t at = decoder::kHeaderBytes; at < answer.size(); at += 4) {
    image.pixels.push_back({static_cast<std::uint8_t>(answer[at]), static_cast<std::uint8_t>(answer[at + 1]),
                            static_cast<std::uint8_t>(answer[at + 2]), static_cast<std::uint8_t>(answer[at + 3])});
  }
  return image;
}

std::string text(const Rgba& p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a) +
         ")";
}

// The parameter says whether the helper runs inside bubblewrap. Both suites instantiated below
// share the test bodies, so what a test expects must hold with the sandbox and without it.
class ImageDecoder : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (sandboxed()) {
      // Static, so the sandbox is tried once per test process and each later sandboxed test reuses
      // the answer. A skip in SetUp keeps the test body from running; the bare tests never get
      // here.
      static const auto failure = shell::gtk::SandboxCheck().wait();
      if (failure) GTEST_SKIP() << "bubblewrap cannot run here: " << *failure;
    }
  }
  bool sandboxed() const { return GetParam(); }

  // Starts a new helper for each call, so one that dies of its limits does not affect the next
  // case. The default deadline is long enough for the largest images; hostile ones are given
  // kHostileDeadline instead.
  child_process::Finished decode(const std::string& bytes, std::chrono::milliseconds deadline = 30s) const {
    return child_process::run(decoder::decoder_command(SHELL_IMAGE_DECODER, sandboxed()), bytes, deadline);
  }

  // The image the helper answers `bytes` with; fails the test when it answers otherwise.
  Image decoded(const std::string& bytes) const {
    const auto finished = decode(bytes);
    // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and so
    // cannot stand in a function that returns one.
    EXPECT_TRUE(finished.exited_with(0)) << finished.ending() << ": " << finished.output << finished.errors;
    auto image = image_in(finished.output);
    EXPECT_TRUE(image) << "an answer of " << finished.output.size() << " bytes";
    // After a failure the caller still gets an image, an empty one, and its own size checks stop
    // or bound what follows.
    return image.value_or(Image{});
  }
};

INSTANTIATE_TEST_SUITE_P(Bare, ImageDecoder, testing::Values(false));
INSTANTIATE_TEST_SUITE_P(Sandboxed, ImageDecoder, testing::Values(true));

TEST_P(ImageDecoder, AnswersWithTheExactPixelsOfLosslessImages) {
  // The half-transparent pixel and the one with colour under zero alpha show that colours come
  // back unmultiplied: premultiplied, {10, 20, 30, 128} would be about {5, 10, 15, 128}.
  const std::vector<Rgba> pixels{kRed, kGreen, {10, 20, 30, 128}, kBlue, {200, 100, 50, 0}, {1, 2, 3, 255}};
  const std::vector<Rgba> palette{kRed, kGreen, kBlue, kClear};
  // Red fills the left column, green the top middle and blue the two on the lower right. Nothing
  // covers the top right pixel, which must therefore come back as kClear.
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="3" height="2">)"
      R"(<rect width="1" height="2" fill="#ff0000"/><rect x="1" width="1" height="1" fill="#00ff00"/>)"
      R"(<rect x="1" y="1" width="2" height="1" fill="#0000ff"/></svg>)";
  // The GIF's last list holds palette indices: 0, 1, 3, 2, 2, 0 pick red, green, clear, blue,
  // blue, red. All cases are 3x2, which the size checks below rely on.
  const struct {
    const char* format;
    std::string bytes;
    std::vector<Rgba> pixels;
  } cases[] = {
      {"PNG", png(3, 2, pixels), pixels},
      {"GIF", gif(3, 2, palette, 3, {0, 1, 3, 2, 2, 0}), {kRed, kGreen, kClear, kBlue, kBlue, kRed}},
      {"ICO", ico(3, 2, pixels), pixels},
      {"SVG", svg, {kRed, kGreen, kClear, kRed, kBlue, kBlue}},
  };
  for (const auto& c : cases) {
    const Image image = decoded(c.bytes);
    EXPECT_EQ(image.width, 3) << c.format;
    EXPECT_EQ(image.height, 2) << c.format;
    // Bounded by both lists, since the size checks above do not stop the test when they fail.
    for (std::size_t i = 0; i < image.pixels.size() && i < c.pixels.size(); ++i) {
      EXPECT_EQ(image.pixels[i], c.pixels[i])
          << c.format << " pixel " << i << ": " << text(image.pixels[i]) << " for " << text(c.pixels[i]);
    }
  }
}

// Left half red, right half blue, 32x16; turned as the EXIF orientation says.
TEST_P(ImageDecoder, AnswersWithJpegPixelsWithinRoundingAndTurnedAsTheFileSays) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) pixels.push_back(x < 16 ? kRed : kBlue);
  }
  // JPEG is lossy, so a channel may be off by up to 8: 247 passes for 255 and 246 does not. Alpha
  // must be exactly 255, as JPEG stores none.
  const auto near = [](Rgba got, Rgba wanted) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 8; };
    return close(got.r, wanted.r) && close(got.g, wanted.g) && close(got.b, wanted.b) && got.a == 255;
  };
  // The points sampled lie well away from the seam between the halves, where lossy coding may
  // blend the colours. Orientation 6 swaps width and height, so red is looked for near the top and
  // blue near the bottom; orientation 3 keeps the size and swaps the two sides.
  const struct {
    int orientation;
    int width, height;
    // Where the left half's middle and the right half's end up.
    int red_x, red_y, blue_x, blue_y;
  } cases[] = {
      {1, 32, 16, 4, 8, 28, 8},  // as stored
      {6, 16, 32, 8, 4, 8, 28},  // turned a quarter clockwise: the left edge on top
      {3, 32, 16, 28, 8, 4, 8},  // turned half round
  };
  for (const auto& c : cases) {
    const Image image = decoded(jpeg(32, 16, pixels, c.orientation));
    // These must stop the test: at() would index a wrongly sized image out of place or past its
    // end.
    ASSERT_EQ(image.width, c.width) << "orientation " << c.orientation;
    ASSERT_EQ(image.height, c.height) << "orientation " << c.orientation;
    EXPECT_PRED2(near, image.at(c.red_x, c.red_y), kRed) << "orientation " << c.orientation;
    EXPECT_PRED2(near, image.at(c.blue_x, c.blue_y), kBlue) << "orientation " << c.orientation;
  }
}

// The memory limit leaves room for the largest image allowed, text and all.
TEST_P(ImageDecoder, DecodesTheLargestImagesAllowed) {
  // The pixels alone take 4096 * 4096 * 4 bytes, 64 MiB. Two font families, an italic and letters
  // beyond ASCII add the cost of loading fonts to that.
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="4096" height="4096"><rect width="4096" height="4096" fill="#fff"/>)"
      R"(<text x="100" y="1000" font-family="sans-serif" font-size="600">Ärger ŁÓDŹ</text>)"
      R"(<text x="100" y="2500" font-family="serif" font-size="600" font-style="italic">— fin →</text></svg>)";
  const Image text_image = decoded(svg);
  ASSERT_EQ(text_image.width, 4096);
  ASSERT_EQ(text_image.height, 4096);
  // Counts the dark pixels on the white ground. The threshold is about 0.6% of the 16,777,216
  // pixels, so it tells drawn text from a blank page without depending on which fonts are
  // installed.
  int ink = 0;
  for (const Rgba& p : text_image.pixels) ink += p.r < 128;
  EXPECT_GT(ink, 100000) << "the text is drawn";

  const Image black = decoded(black_png(4096, 4096));
  ASSERT_EQ(black.width, 4096);
  ASSERT_EQ(black.height, 4096);
  // The last pixel of the last row shows that the image was filled to its end. The parentheses
  // keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(black.at(4095, 4095), (Rgba{0, 0, 0, 255}));
}

TEST_P(ImageDecoder, RefusesWhatItDoesNotTakeSayingWhy) {
  const std::string not_an_image = "not a PNG, JPEG, GIF, ICO or SVG image";
  // Each side is held to 4096 by itself: 10x5000 is refused although it has only 50,000 pixels.
  // The last case is four bytes over the limit on encoded bytes and starts like an SVG, so that
  // its size and not its format is the reason given.
  const struct {
    const char* what;
    std::string bytes;
    std::string refusal;
  } cases[] = {
      {"no bytes", "", not_an_image},
      {"text", "hello", not_an_image},
      {"a PNG claiming more pixels than allowed", black_png(20000, 20000, false),
       "the image claims 20000x20000 pixels, more than 4096x4096"},
      {"a PNG one pixel too wide", black_png(4097, 1, false), "the image claims 4097x1 pixels, more than 4096x4096"},
      {"an SVG claiming more pixels than allowed",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="5000"/>)",
       "the image claims 10x5000 pixels, more than 4096x4096"},
      {"a GIF claiming more pixels than allowed", gif(5000, 1, {kRed}, 0, std::vector<std::uint8_t>(5000, 0)),
       "the image claims 5000x1 pixels, more than 4096x4096"},
      {"more bytes than taken", "<svg" + std::string(decoder::kMaxEncodedBytes, ' '), "the image is more than 64 MiB"},
  };
  for (const auto& c : cases) {
    const auto finished = decode(c.bytes);
    EXPECT_TRUE(finished.exited_with(decoder::kRefusedStatus)) << c.what << ": " << finished.ending();
    // The refusal is the whole of the output, with nothing before or after it.
    EXPECT_EQ(finished.output, c.refusal) << c.what;
  }
}

TEST_P(ImageDecoder, RefusesBrokenImagesWithTheDecodersWords) {
  const std::string whole = png(3, 2, std::vector<Rgba>(6, kRed));
  // All four start with the bytes of a format that is taken, so they get past the format check and
  // fail in the decoder itself. The first eight bytes of a PNG are its signature.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a PNG cut short", whole.substr(0, whole.size() / 2)},
      {"a PNG signature alone", whole.substr(0, 8)},
      {"an SVG that is not XML", "<svg width='1' height='1'"},
      {"XML that is no SVG", "<?xml version='1.0'?><html/>"},
  };
  for (const auto& c : cases) {
    const auto finished = decode(c.bytes);
    EXPECT_TRUE(finished.exited_with(decoder::kRefusedStatus)) << c.what << ": " << finished.ending();
    // Only the prefix is fixed here; the words after it come from the decoder, so they are held to
    // a length and not to a text.
    EXPECT_TRUE(finished.output.starts_with("cannot read the image: ")) << c.what << ": " << finished.output;
    EXPECT_LE(finished.output.size(), decoder::kMaxRefusalBytes) << c.what;
  }
}

TEST_P(ImageDecoder, HostileImagesEndRefusedOrDeadOfTheLimits) {
  // The length is passed because the header is full of NUL bytes, at the first of which a plain C
  // string would end. It describes 32x32 pixels of three bytes each, which the next line supplies.
  std::string tga("\0\0\2\0\0\0\0\0\0\0\0\0\x20\0\x20\0\x18\0", 18);
  tga += std::string(32 * 32 * 3, '\x7f');
  const std::vector<Rgba> grey(16 * 16, {127, 127, 127, 255});
  // The filter SVG and the PNG start like formats that are taken; the others start with bytes that
  // image_format turns down. The filter's raw string needs a delimiter of its own, since url(#f)
  // followed by a quote would end a plain one.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"an SVG filter of 100 octaves of turbulence at 2048x2048",
       R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048"><filter id="f">)"
       R"(<feTurbulence baseFrequency="0.01" numOctaves="100"/></filter>)"
       R"~(<rect width="2048" height="2048" filter="url(#f)"/></svg>)~"},
      {"an XPM claiming 20000x20000",
       "/* XPM */\nstatic char *image[] = {\n\"20000 20000 1 1\",\n\"a c #000000\",\n\"aaaa\"};\n"},
      {"a TIFF", saved_as("tiff", 16, 16, grey)},
      {"a TGA", tga},
      {"a BMP", saved_as("bmp", 16, 16, grey)},
      {"a gzip-compressed SVG", gzip(R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>)")},
      {"a PNG claiming 20000x20000", black_png(20000, 20000, false)},
  };
  for (const auto& c : cases) {
    const auto finished = decode(c.bytes, kHostileDeadline);
    // Checked apart from the exit status: a helper killed at the deadline has not exited with 0
    // either, so the next check alone would let a hang pass.
    EXPECT_FALSE(finished.killed_at_deadline) << c.what;
    EXPECT_FALSE(finished.exited_with(0)) << c.what << ": decoded";
  }
}

// An image inside an SVG is decoded by a decoder of its own, which no claimed
// size stops: the memory limit does. One within it shows, one past it does not.
TEST_P(ImageDecoder, ImagesInsideAnSvgAreHeldByTheMemoryLimit) {
  // The outer SVG claims a single pixel, so the limit on claimed sizes passes it whatever the
  // image inside claims.
  const auto svg_holding = [](const std::string& png) {
    return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="1" height="1">)"
           R"(<image width="1" height="1" xlink:href="data:image/png;base64,)" +
           base64(png) + R"("/></svg>)";
  };
  // 3000x3000 pixels take 36 MB. Opaque black shows that the inner image was decoded and scaled
  // down to the one pixel; left out, it would leave kClear.
  EXPECT_EQ(decoded(svg_holding(black_png(3000, 3000))).pixels, std::vector<Rgba>{(Rgba{0, 0, 0, 255})});

  // 14000x14000 pixels take 784 MB.
  const auto finished = decode(svg_holding(black_png(14000, 14000)), kHostileDeadline);
  EXPECT_FALSE(finished.killed_at_deadline);
  // Two endings are right: the helper fails, or it draws the SVG without the inner image and
  // answers with one clear pixel.
  if (finished.exited_with(0)) {
    const auto image = image_in(finished.output);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, std::vector<Rgba>{kClear}) << "the image inside is left out";
  }
}

}  // namespace
