/*
 * Decodes images in a separate helper process and turns what it leaves in a memory file into a
 * GdkPixbuf or an error. decode puts the encoded bytes in one memfd and queues a Job;
 * start_waiting takes jobs from the queue while fewer than kMaxRunning run, and start spawns the
 * helper on the job's two files. The helper's exit reaches on_exited, then finish, which reads the
 * outcome, starts the next job and calls the caller back. on_exited owns a started Job, which can
 * therefore outlive the decoder.
 */
#include "shell/gtk/image_decoder/image_decoding.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/gtk/image_decoder/decoder_protocol.h"

namespace shell::gtk {
namespace {

namespace protocol = image_decoder;

// The answer where no better reason is known: a helper killed or ended with an unexpected status,
// or output that does not match its header.
const Error kOverLimits{std::string(kDecodeOverLimits)};

bool write_all(int fd, const std::uint8_t* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// Reads at explicit offsets, because the helper's writes move the file position its standard
// output shares with this descriptor. A file that ends early is a failure.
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

// The last byte is cast before its shift, as 128 or more shifted by 24 would not fit a signed int.
// Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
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
  // Four bytes a pixel without row padding, counted in size_t from the first factor on. A 3 by 2
  // image needs 24 bytes, and the file must hold exactly those after the header.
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
  // The text has no terminator and may be cut inside a character; this call mends both.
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
  // Asked first, since a death by SIGALRM or SIGXCPU would otherwise be answered with kOverLimits
  // below.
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

}  // namespace

struct ImageDecoder::Job {
  ImageDecoder* decoder = nullptr;  // none once the decoder has gone
  Done done;
  int input = memfd_create("image", MFD_CLOEXEC);     // the encoded bytes
  int output = memfd_create("decoded", MFD_CLOEXEC);  // what the helper writes
  GObjectPtr<GSubprocess> process;
  GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
  // Zero whenever no timeout is attached, so that none is removed twice.
  guint timer = 0;
  bool timed_out = false;

  ~Job() {
    if (timer) g_source_remove(timer);
    if (input >= 0) close(input);
    if (output >= 0) close(output);
  }
};

ImageDecoder::ImageDecoder(Command command) : command_(std::move(command)) {}

ImageDecoder::~ImageDecoder() {
  // Waiting jobs are destroyed with the queue and running ones lose their decoder, so no callback
  // runs for either. The cancelled wait still reaches on_exited, which frees the job.
  for (Job* job : running_) {
    job->decoder = nullptr;
    if (job->timer) g_source_remove(std::exchange(job->timer, 0));
    g_subprocess_force_exit(job->process.get());
    g_cancellable_cancel(job->cancellable.get());
  }
}

void ImageDecoder::decode(const std::vector<std::uint8_t>& bytes, Done done) {
  if (waiting_.size() >= kMaxWaiting) {
    return done(Error{"more than " + std::to_string(kMaxWaiting) + " images are waiting to be decoded"});
  }
  auto job = std::make_unique<Job>();
  job->decoder = this;
  job->done = std::move(done);
  // The rewind is needed because the helper's standard input shares this file position and would
  // otherwise start at the end.
  if (job->input < 0 || job->output < 0 || !write_all(job->input, bytes.data(), bytes.size()) ||
      lseek(job->input, 0, SEEK_SET) != 0) {
    return job->done(Error{"cannot hand the image to its decoder"});
  }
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

Status ImageDecoder::start(Job& job) {
  // The command is worked out once; a failure is kept too, and each later job gets it.
  if (!argv_) argv_ = command_();
  if (!*argv_) return argv_->error();
  std::vector<const char*> argv;
  for (const std::string& argument : **argv_) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  // The launcher closes the descriptors it takes, so it gets duplicates and the job can still read
  // the output.
  g_subprocess_launcher_take_stdin_fd(launcher.get(), dup(job.input));
  g_subprocess_launcher_take_stdout_fd(launcher.get(), dup(job.output));
  g_subprocess_launcher_set_child_setup(launcher.get(), end_with_parent, nullptr, nullptr);
  g_autoptr(GError) error = nullptr;
  job.process.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &error));
  if (!job.process) return Error{std::string("cannot start the image decoder: ") + error->message};
  g_subprocess_wait_async(job.process.get(), job.cancellable.get(), on_exited, &job);
  job.timer = g_timeout_add(kTimeLimitMs, on_time_up, &job);
  return std::nullopt;
}

gboolean ImageDecoder::on_time_up(gpointer data) {
  auto& job = *static_cast<Job*>(data);
  job.timer = 0;
  // Tells finish that the kill below was for time; on_exited still ends the job.
  job.timed_out = true;
  g_subprocess_force_exit(job.process.get());
  return G_SOURCE_REMOVE;
}

void ImageDecoder::on_exited(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  g_subprocess_wait_finish(job->process.get(), result, nullptr);
  if (job->decoder) job->decoder->finish(*job);
}

void ImageDecoder::finish(Job& job) {
  running_.erase(&job);
  Decoded decoded = job.timed_out ? Error{std::string(kDecodeTookTooLong)} : outcome(job.process.get(), job.output);
  // The slot was freed above, so the next job can start now. The callback comes last, so that
  // nothing here touches the decoder after it.
  start_waiting();
  job.done(std::move(decoded));
}

}  // namespace shell::gtk
