// Finding the image decoder beside the program, and what the sandbox it runs
// in shows it: the fonts SVG text needs, and neither the user's files nor the network.

#include "shell/gtk/image_decoder/decoder_command.h"

#include <arpa/inet.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"
#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"

namespace {

namespace decoder = shell::gtk::image_decoder;

std::string real_path(const std::string& path) {
  char real[PATH_MAX];
  return realpath(path.c_str(), real) ? real : "";
}

// The build puts a copy of the helper beside this test, as beside the program.
TEST(DecoderCommand, FindsTheHelperBesideTheProgram) {
  g_autofree char* program = g_file_read_link("/proc/self/exe", nullptr);
  g_autofree char* folder = g_path_get_dirname(program);
  g_autofree char* beside = g_build_filename(folder, decoder::kHelperName, nullptr);
  const auto found = decoder::find_decoder();
  ASSERT_TRUE(found) << found.error().message;
  EXPECT_EQ(*found, real_path(beside));
}

TEST(DecoderCommand, WithoutTheSandboxRunsTheBareHelper) {
  EXPECT_EQ(decoder::decoder_command(SHELL_IMAGE_DECODER, false), std::vector<std::string>{SHELL_IMAGE_DECODER});
}

class Sandboxed : public testing::Test {
 protected:
  void SetUp() override {
    static const auto failure = shell::gtk::SandboxCheck().wait();
    if (failure) GTEST_SKIP() << "bubblewrap cannot run here: " << *failure;
  }

  // `program` run with `arguments` as the helper would be, in the sandbox or bare (with no environment either way).
  static child_process::Finished run(bool sandboxed, const std::string& program,
                                     const std::vector<std::string>& arguments, const std::string& input = "") {
    std::vector<std::string> command = decoder::decoder_command(program, sandboxed);
    if (!sandboxed) command.insert(command.begin(), {"/usr/bin/env", "-i"});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return child_process::run(command, input);
  }
};

// Text drawn the same in the sandbox as outside: fontconfig found the same fonts.
TEST_F(Sandboxed, DrawsSvgTextWithTheSystemsFonts) {
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="400" height="100"><rect width="400" height="100" fill="#fff"/>)"
      R"(<text x="10" y="70" font-family="sans-serif" font-size="60">Corvadel</text></svg>)";
  const auto inside = run(true, SHELL_IMAGE_DECODER, {}, svg);
  const auto outside = run(false, SHELL_IMAGE_DECODER, {}, svg);
  ASSERT_TRUE(inside.exited_with(0)) << inside.ending() << ": " << inside.output << inside.errors;
  ASSERT_TRUE(outside.exited_with(0)) << outside.ending() << ": " << outside.output << outside.errors;
  ASSERT_EQ(inside.output.size(), decoder::kHeaderBytes + 400 * 100 * 4);
  int ink = 0;
  for (std::size_t at = decoder::kHeaderBytes; at < inside.output.size(); at += 4) ink += inside.output[at] == 0;
  EXPECT_GT(ink, 1000) << "the text is drawn";
  EXPECT_TRUE(inside.output == outside.output) << "drawn as outside the sandbox";
  EXPECT_EQ(inside.errors, "");
}

// Paths the sandbox must hide, which exist outside it; and what it must not let be written.
TEST_F(Sandboxed, ShowsNeitherTheHomeNorOtherFilesAndWritesNothing) {
  char folder_template[] = "/tmp/corvadel-decoder-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder_template));
  const std::string folder = folder_template;
  const std::string secret = folder + "/secret";
  ASSERT_TRUE(g_file_set_contents(secret.c_str(), "secret", -1, nullptr));
  const std::string script =
      "for path in \"$@\"; do [ -e \"$path\" ] && echo \"seen: $path\"; done; "
      "for folder in /usr /etc /; do touch \"$folder/corvadel-probe\" 2>/dev/null && echo \"written: $folder\" && "
      "rm \"$folder/corvadel-probe\"; done; true";
  const std::vector<std::string> arguments{"-c", script, "sh", g_get_home_dir(), secret, "/run", "/var/tmp"};

  const auto inside = run(true, "/usr/bin/sh", arguments);
  EXPECT_TRUE(inside.exited_with(0)) << inside.ending() << ": " << inside.errors;
  EXPECT_EQ(inside.output, "");
  const auto outside = run(false, "/usr/bin/sh", arguments);
  EXPECT_NE(outside.output.find("seen: " + secret), std::string::npos) << "seen outside the sandbox";

  g_remove(secret.c_str());
  g_rmdir(folder.c_str());
}

TEST_F(Sandboxed, ReachesNoNetwork) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::vector<std::string> connect{"-c", "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(ntohs(address.sin_port))};

  EXPECT_FALSE(run(true, "/usr/bin/bash", connect).exited_with(0)) << "connected from the sandbox";
  EXPECT_TRUE(run(false, "/usr/bin/bash", connect).exited_with(0)) << "connected from outside";
  close(listener);
}

}  // namespace
