#pragma once
// Decodes images in helper processes (decoder_protocol.h), a few at a time,
// without the main loop ever waiting for one. Once it has decoded an image it
// keeps one helper started and waiting for the next.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "shell/gtk/engine/sandbox.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/image_decoder/decoder_command.h"
#include "shell/own_files.h"
#include "shell/result.h"

namespace shell::gtk {

inline constexpr std::string_view kDecodeTookTooLong = "the image took too long to decode";
inline constexpr std::string_view kDecodeOverLimits = "the image could not be decoded within its limits";

class ImageDecoder {
 public:
  static constexpr std::size_t kMaxRunning = 2;
  static constexpr std::size_t kMaxWaiting = 16;
  static constexpr guint kTimeLimitMs = 2000;  // of wall-clock time, from the helper's start

  using Decoded = Result<GObjectPtr<GdkPixbuf>>;
  // Told the image as RGBA, or why there is none; on the main thread, later.
  using Done = std::function<void(Decoded)>;
  // Helpers run in the sandbox the web content runs in where `sandbox` finds it
  // works, asked once, at the first decode; `sandbox` must outlive the decoder.
  // `probes` is for the tests of the helpers' confinement (decoder_command.h).
  explicit ImageDecoder(SandboxCheck& sandbox, image_decoder::Probes probes = image_decoder::Probes::refused);
  // Ends the helpers still running; their callers hear nothing.
  ~ImageDecoder();
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;

  void decode(std::vector<std::uint8_t> bytes, Done done);
  // The same, of the bytes of `file`, a regular file open for reading, which
  // the helper reads itself: they never pass through this process.
  void decode_file(FileDescriptor file, Done done);

 private:
  struct Helper;
  struct Job;

  void wait(std::unique_ptr<Job> job);
  void start_waiting();
  // A helper reading `file`, or when there is none, the socket it is given.
  Result<std::unique_ptr<Helper>> start_helper(const FileDescriptor& file);
  Status start(Job& job);
  // Hands the helper what it takes of the image now; true once it has all of it.
  static bool send_input(Job& job);
  static gboolean on_input_ready(int fd, GIOCondition condition, gpointer job);
  static void on_exited(GPid pid, gint wait_status, gpointer helper);
  static gboolean on_time_up(gpointer job);
  void finish(Job& job, int wait_status);

  SandboxCheck& sandbox_;
  image_decoder::Probes probes_;
  std::optional<Result<std::vector<std::string>>> argv_;
  std::deque<std::unique_ptr<Job>> waiting_;
  std::set<Job*> running_;  // each deletes itself when its helper ends
  std::unique_ptr<Helper> spare_;
};

}  // namespace shell::gtk
