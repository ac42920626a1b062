#include "shell/gtk/image_decoder/helper_processes.h"

#include <fcntl.h>
#include <glib-unix.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/gtk/image_decoder/decoder_command.h"
#include "shell/gtk/image_decoder/helper/decoder_protocol.h"
#include "shell/gtk/image_decoder/helper_spawn.h"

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
bool ran_out_of_time(int wait_status) {
  for (int signal : {SIGALRM, SIGXCPU}) {
    if (WIFSIGNALED(wait_status) && WTERMSIG(wait_status) == signal) return true;
    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 128 + signal) return true;
  }
  return false;
}

ImageDecoder::Decoded outcome(int wait_status, int output) {
  if (ran_out_of_time(wait_status)) return Error{std::string(kDecodeTookTooLong)};
  if (!WIFEXITED(wait_status)) return kOverLimits;  // killed by its limits
  switch (WEXITSTATUS(wait_status)) {
    case 0: return image_written_to(output);
    case protocol::kRefusedStatus: return refusal_written_to(output);
    default: return kOverLimits;
  }
}

// The command line running the helper, sandboxed where the sandbox works.
Result<std::vector<std::string>> helper_command(SandboxCheck& sandbox, image_decoder::Probes probes) {
  const auto sandbox_failure = sandbox.wait();
  if (sandbox_failure) {
    g_printerr("%s: %s; images are decoded without a sandbox\n", g_get_prgname(), sandbox_failure->c_str());
  }
  auto helper = image_decoder::find_decoder();
  if (!helper) return helper.error();
  return image_decoder::decoder_command(*helper, !sandbox_failure, probes);
}

}  // namespace

// A helper started and ready for one image: it reads the bytes until its
// input is shut, then decodes them and writes its answer to `output`.
struct ImageDecoder::Helper {
  pid_t pid = -1;
  guint watch = 0;     // until it has ended
  Job* job = nullptr;  // told when it ends, once it has one
  int input = -1;      // our end of the socket that is its standard input; none when it reads a file
  int output = -1;     // the file in memory that is its standard output

  // Ends the helper now, unless it has ended already.
  void end() {
    if (!watch) return;
    g_source_remove(std::exchange(watch, 0));
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }

  ~Helper() {
    end();
    if (input >= 0) close(input);
    if (output >= 0) close(output);
  }
};

struct ImageDecoder::Job {
  ImageDecoder* decoder = nullptr;
  Done done;
  std::vector<std::uint8_t> bytes;  // the encoded image, until the helper has it
  FileDescriptor file;              // or the file holding it, until the helper is started
  std::size_t sent = 0;
  std::unique_ptr<Helper> helper;
  guint timer = 0;
  guint sending = 0;  // while the helper's input takes no more for now
  bool timed_out = false;

  ~Job() {
    if (timer) g_source_remove(timer);
    if (sending) g_source_remove(sending);
  }
};

ImageDecoder::ImageDecoder(SandboxCheck& sandbox, image_decoder::Probes probes) : sandbox_(sandbox), probes_(probes) {}

// The helpers end here, with their jobs, rather than when the main loop next
// hears of them: it may never run again.
ImageDecoder::~ImageDecoder() {
  for (Job* job : running_) delete job;
}

void ImageDecoder::decode(std::vector<std::uint8_t> bytes, Done done) {
  auto job = std::make_unique<Job>();
  job->bytes = std::move(bytes);
  job->done = std::move(done);
  wait(std::move(job));
}

void ImageDecoder::decode_file(FileDescriptor file, Done done) {
  auto job = std::make_unique<Job>();
  job->file = std::move(file);
  job->done = std::move(done);
  wait(std::move(job));
}

void ImageDecoder::wait(std::unique_ptr<Job> job) {
  if (waiting_.size() >= kMaxWaiting) {
    return job->done(Error{"more than " + std::to_string(kMaxWaiting) + " images are waiting to be decoded"});
  }
  job->decoder = this;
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

Result<std::unique_ptr<ImageDecoder::Helper>> ImageDecoder::start_helper(const FileDescriptor& file) {
  if (!argv_) argv_ = helper_command(sandbox_, probes_);
  if (!*argv_) return argv_->error();
  std::vector<const char*> argv;
  for (const std::string& argument : **argv_) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  const Error failed{"cannot start the image decoder"};
  auto helper = std::make_unique<Helper>();
  helper->output = memfd_create("decoded", MFD_CLOEXEC);
  if (helper->output < 0) return failed;
  int input = file.get();
  if (!file) {
    // A socket rather than a pipe: a helper gone before it read everything makes
    // the sending fail, not end this process with SIGPIPE.
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return failed;
    helper->input = sockets[0];
    input = sockets[1];
    if (fcntl(helper->input, F_SETFL, O_NONBLOCK) != 0) {
      close(input);
      return failed;
    }
  }
  auto pid = image_decoder::spawn_helper(argv, input, helper->output);
  if (!file) close(input);
  if (!pid) return pid.error();
  helper->pid = *pid;
  helper->watch = g_child_watch_add(helper->pid, on_exited, helper.get());
  return helper;
}

Status ImageDecoder::start(Job& job) {
  // The helper started beforehand, unless it has gone meanwhile; a file needs
  // one started with it.
  if (spare_ && !spare_->watch) spare_.reset();
  if (spare_ && !job.file) {
    job.helper = std::move(spare_);
  } else {
    auto helper = start_helper(job.file);
    if (!helper) return helper.error();
    job.helper = std::move(*helper);
    job.file = FileDescriptor();
  }
  job.helper->job = &job;
  job.timer = g_timeout_add(kTimeLimitMs, on_time_up, &job);
  if (job.helper->input >= 0 && !send_input(job)) {
    job.sending = g_unix_fd_add(job.helper->input, G_IO_OUT, on_input_ready, &job);
  }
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
  kill(job.helper->pid, SIGKILL);
  return G_SOURCE_REMOVE;
}

void ImageDecoder::on_exited(GPid, gint wait_status, gpointer data) {
  auto& helper = *static_cast<Helper*>(data);
  helper.watch = 0;
  if (!helper.job) return;  // a spare, which the next decode starts anew
  std::unique_ptr<Job> job(helper.job);
  job->decoder->finish(*job, wait_status);
}

void ImageDecoder::finish(Job& job, int wait_status) {
  running_.erase(&job);
  Decoded decoded = job.timed_out ? Error{std::string(kDecodeTookTooLong)} : outcome(wait_status, job.helper->output);
  start_waiting();
  job.done(std::move(decoded));
  // Another helper, ready for the next image: starting one takes longer than
  // decoding an icon, and here it holds up no answer.
  if (!spare_) {
    if (auto helper = start_helper(FileDescriptor())) spare_ = std::move(*helper);
  }
}

}  // namespace shell::gtk
