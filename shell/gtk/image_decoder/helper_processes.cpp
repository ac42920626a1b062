#include "shell/gtk/image_decoder/helper_processes.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/gtk/image_decoder/decoder_command.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"

namespace shell::gtk {
namespace {

namespace protocol = image_decoder;

const Error kOverLimits{std::string(kDecodeOverLimits)};

bool read_all(int fd, void* into, std::size_t length, off_t from) {
  auto* bytes = static_cast<std::uint8_t*>(into);
  while (length > 0) {
    const ssize_t read = pread(fd, bytes, length, from);
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) return false;
    bytes += read;
    from += read;
    length -= static_cast<std::size_t>(read);
  }
  return true;
}

std::uint32_t little_endian(const std::uint8_t* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The image the helper wrote to `fd`, whose every byte is checked against
// what its header claims before any is used.
ImageDecoder::Decoded image_written_to(int fd) {
  struct stat info {};
  std::uint8_t header[protocol::kHeaderBytes];
  if (fstat(fd, &info) != 0 || !read_all(fd, header, sizeof header, 0)) return kOverLimits;
  const std::uint32_t width = little_endian(header), height = little_endian(header + 4);
  if (width < 1 || height < 1 || width > protocol::kMaxSide || height > protocol::kMaxSide) return kOverLimits;
  const std::size_t length = std::size_t{width} * height * 4;
  if (static_cast<std::size_t>(info.st_size) != protocol::kHeaderBytes + length) return kOverLimits;
  auto* pixels = static_cast<guchar*>(g_try_malloc(length));
  if (!pixels) return Error{"out of memory for the image"};
  if (!read_all(fd, pixels, length, protocol::kHeaderBytes)) {
    g_free(pixels);
    return kOverLimits;
  }
  return GObjectPtr<GdkPixbuf>(gdk_pixbuf_new_from_data(
      pixels, GDK_COLORSPACE_RGB, TRUE, 8, int(width), int(height), int(width) * 4,
      [](guchar* data, gpointer) { g_free(data); }, nullptr));
}

// Why the helper refused the bytes, as it wrote it to `fd`.
Error refusal_written_to(int fd) {
  char text[protocol::kMaxRefusalBytes];
  const ssize_t length = pread(fd, text, sizeof text, 0);
  if (length <= 0) return kOverLimits;
  g_autofree char* valid = g_utf8_make_valid(text, length);
  return Error{valid};
}

// Whether the helper ended of its own time limits, by the signal that ends it
// or, in bubblewrap, by the status that reports that signal.
bool ran_out_of_time(GSubprocess* process) {
  for (int signal : {SIGALRM, SIGXCPU}) {
    if (g_subprocess_get_if_signaled(process) && g_subprocess_get_term_sig(process) == signal) return true;
    if (g_subprocess_get_if_exited(process) && g_subprocess_get_exit_status(process) == 128 + signal) return true;
  }
  return false;
}

ImageDecoder::Decoded outcome(GSubprocess* process, int output) {
  if (ran_out_of_time(process)) return Error{std::string(kDecodeTookTooLong)};
  if (!g_subprocess_get_if_exited(process)) return kOverLimits;  // killed by its limits
  switch (g_subprocess_get_exit_status(process)) {
    case 0: return image_written_to(output);
    case protocol::kRefusedStatus: return refusal_written_to(output);
    default: return kOverLimits;
  }
}

// A helper outlives no program: it ends with the thread that started it.
void end_with_parent(gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }

// The command line running the helper, sandboxed where the sandbox works.
Result<std::vector<std::string>> helper_command(SandboxCheck& sandbox) {
  const auto sandbox_failure = sandbox.wait();
  if (sandbox_failure) {
    g_printerr("%s: %s; images are decoded without a sandbox\n", g_get_prgname(), sandbox_failure->c_str());
  }
  auto helper = image_decoder::find_decoder();
  if (!helper) return helper.error();
  return image_decoder::decoder_command(*helper, !sandbox_failure);
}

}  // namespace

// A helper started and ready for one image: it reads the bytes until its
// input is shut, then decodes them and writes its answer to `output`.
struct ImageDecoder::Helper {
  GObjectPtr<GSubprocess> process;
  int input = -1;   // our end of the socket that is its standard input
  int output = -1;  // the file in memory that is its standard output

  ~Helper() {
    if (input >= 0) close(input);
    if (output >= 0) close(output);
  }
};

struct ImageDecoder::Job {
  ImageDecoder* decoder = nullptr;  // none once the decoder has gone
  Done done;
  std::vector<std::uint8_t> bytes;  // the encoded image, until the helper has it
  std::size_t sent = 0;
  std::unique_ptr<Helper> helper;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  guint timer = 0;
  guint sending = 0;  // while the helper's input takes no more for now
  bool timed_out = false;

  ~Job() {
    if (timer) g_source_remove(timer);
    if (sending) g_source_remove(sending);
  }
};

ImageDecoder::ImageDecoder(SandboxCheck& sandbox) : sandbox_(sandbox) {}

ImageDecoder::~ImageDecoder() {
  for (Job* job : running_) {
    job->decoder = nullptr;
    if (job->timer) g_source_remove(std::exchange(job->timer, 0));
    g_subprocess_force_exit(job->helper->process.get());
    g_cancellable_cancel(job->cancellable.get());
  }
  if (spare_) g_subprocess_force_exit(spare_->process.get());
}

void ImageDecoder::decode(const std::vector<std::uint8_t>& bytes, Done done) {
  if (waiting_.size() >= kMaxWaiting) {
    return done(Error{"more than " + std::to_string(kMaxWaiting) + " images are waiting to be decoded"});
  }
  auto job = std::make_unique<Job>();
  job->decoder = this;
  job->done = std::move(done);
  job->bytes = bytes;
  waiting_.push_back(std::move(job));
  start_waiting();
}

void ImageDecoder::start_waiting() {
  while (running_.size() < kMaxRunning && !waiting_.empty()) {
    std::unique_ptr<Job> job = std::move(waiting_.front());
    waiting_.pop_front();
    if (auto failure = start(*job)) {
      job->done(std::move(*failure));
      continue;
    }
    running_.insert(job.release());
  }
}

Result<std::unique_ptr<ImageDecoder::Helper>> ImageDecoder::start_helper() {
  if (!argv_) argv_ = helper_command(sandbox_);
  if (!*argv_) return argv_->error();
  std::vector<const char*> argv;
  for (const std::string& argument : **argv_) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  const Error failed{"cannot start the image decoder"};
  auto helper = std::make_unique<Helper>();
  // A socket rather than a pipe: a helper gone before it read everything makes
  // the sending fail, not end this process with SIGPIPE.
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return failed;
  helper->input = sockets[0];
  helper->output = memfd_create("decoded", MFD_CLOEXEC);
  if (helper->output < 0 || fcntl(helper->input, F_SETFL, O_NONBLOCK) != 0) {
    close(sockets[1]);
    return failed;
  }
  GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  g_subprocess_launcher_take_stdin_fd(launcher.get(), sockets[1]);
  g_subprocess_launcher_take_stdout_fd(launcher.get(), dup(helper->output));
  // Bubblewrap ties its sandbox to us itself; a bare helper is told to here. Without
  // that, GLib can start the helper without copying this large process first.
  if ((**argv_).front() != kBubblewrap) {
    g_subprocess_launcher_set_child_setup(launcher.get(), end_with_parent, nullptr, nullptr);
  }
  g_autoptr(GError) error = nullptr;
  helper->process.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &error));
  if (!helper->process) return Error{failed.message + ": " + error->message};
  return helper;
}

Status ImageDecoder::start(Job& job) {
  // The helper started beforehand, unless it has gone meanwhile.
  if (spare_ && g_subprocess_get_identifier(spare_->process.get())) {
    job.helper = std::move(spare_);
  } else {
    auto helper = start_helper();
    if (!helper) return helper.error();
    job.helper = std::move(*helper);
  }
  spare_.reset();
  g_subprocess_wait_async(job.helper->process.get(), job.cancellable.get(), on_exited, &job);
  job.timer = g_timeout_add(kTimeLimitMs, on_time_up, &job);
  if (!send_input(job)) job.sending = g_unix_fd_add(job.helper->input, G_IO_OUT, on_input_ready, &job);
  return std::nullopt;
}

bool ImageDecoder::send_input(Job& job) {
  while (job.sent < job.bytes.size()) {
    const ssize_t sent =
        send(job.helper->input, job.bytes.data() + job.sent, job.bytes.size() - job.sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      job.sent += static_cast<std::size_t>(sent);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      return false;
    } else if (errno != EINTR) {
      break;  // the helper has gone, and its ending says why
    }
  }
  shutdown(job.helper->input, SHUT_WR);
  std::vector<std::uint8_t>().swap(job.bytes);
  return true;
}

gboolean ImageDecoder::on_input_ready(int, GIOCondition, gpointer data) {
  auto& job = *static_cast<Job*>(data);
  if (!send_input(job)) return G_SOURCE_CONTINUE;
  job.sending = 0;
  return G_SOURCE_REMOVE;
}

gboolean ImageDecoder::on_time_up(gpointer data) {
  auto& job = *static_cast<Job*>(data);
  job.timer = 0;
  job.timed_out = true;
  g_subprocess_force_exit(job.helper->process.get());
  return G_SOURCE_REMOVE;
}

void ImageDecoder::on_exited(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  g_subprocess_wait_finish(job->helper->process.get(), result, nullptr);
  if (job->decoder) job->decoder->finish(*job);
}

void ImageDecoder::finish(Job& job) {
  running_.erase(&job);
  Decoded decoded =
      job.timed_out ? Error{std::string(kDecodeTookTooLong)} : outcome(job.helper->process.get(), job.helper->output);
  start_waiting();
  job.done(std::move(decoded));
  // Another helper, ready for the next image: starting one takes longer than
  // decoding an icon, and here it holds up no answer.
  if (!spare_) {
    if (auto helper = start_helper()) spare_ = std::move(*helper);
  }
}

}  // namespace shell::gtk
