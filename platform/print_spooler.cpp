// The print spooler through its client commands: lpstat for a queue's state, lp for
// a raw job written to its standard input.
#include "platform/print_spooler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "platform/device_write.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/pc_keys.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* JobTitle = "Octavo";
// A scheduler that does not answer a status question in this time is not ready, as a
// device that takes nothing for this long is not; lp is waited for as long at most.
constexpr auto AnswerTimeLimit = DeviceBusyTimeLimit;
constexpr int SliceMs = 20; // how long one look at a command waits
constexpr PcKey EscKey{0x1B, scan::Esc};

// Commands given up before they ended, collected once they have (never waited for).
std::vector<pid_t> unfinished;

} // namespace

void spoolerCollectEnded() {
  std::erase_if(unfinished, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    return r == pid || (r < 0 && errno != EINTR);
  });
}

namespace {

// While a command is waited for the machine goes on: the host draws and reads keys.
// The wait is given up at once for Ctrl-Break, or for Esc (or, where `anyKey`, any key)
// waiting in the keyboard, which is left there for the program.
bool waitGivenUp(bool anyKey) {
  waitOnHost(0);
  return keyboardBreakRequested() || (anyKey ? keyboardHasKey() : keyboardHolds(EscKey));
}

// The program's environment with LC_ALL=C, so that the commands' messages are the
// ones read here.
class CommandEnvironment {
public:
  CommandEnvironment() {
    for (char** e = environ; e && *e; ++e)
      if (std::strncmp(*e, "LC_ALL=", 7) != 0) entries_.push_back(*e);
    entries_.push_back(const_cast<char*>("LC_ALL=C"));
    entries_.push_back(nullptr);
  }
  char* const* get() const { return entries_.data(); }

private:
  std::vector<char*> entries_;
};

// Starts the command with its standard input and output on the descriptors given
// (-1: /dev/null), its errors thrown away. Returns its process id, or -1.
pid_t startCommand(const std::vector<std::string>& args, int in, int out) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (in >= 0)
    posix_spawn_file_actions_adddup2(&files, in, STDIN_FILENO);
  else
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (out >= 0)
    posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
  else
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // Its own process group, every signal at its default and none blocked: the
  // program's handlers and held signals are not the command's.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const CommandEnvironment env;
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), env.get());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return failed ? -1 : pid;
}

// Waits for the command to end, until the deadline or until the wait is given up
// (waitGivenUp); true when it ended with exit code 0. A command that has not ended
// is left to end by itself and collected later.
bool waitForCommand(pid_t pid, Clock::time_point deadline, bool anyKey) {
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (r == 0) {
      if (Clock::now() >= deadline || waitGivenUp(anyKey)) {
        unfinished.push_back(pid);
        return false;
      }
      ::poll(nullptr, 0, SliceMs);
    }
  }
}

// Runs the command and collects its standard output, for the answer time at most
// and while the user does not give up the wait (waitGivenUp: Esc). A command still
// running then is ended. False when it could not be run or did not end in time.
bool runCommand(const std::vector<std::string>& args, std::string& output) {
  spoolerCollectEnded();
  output.clear();
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t pid = startCommand(args, -1, pipeFds[1]);
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return false;
  }
  const Clock::time_point deadline = Clock::now() + AnswerTimeLimit;
  bool inTime = true;
  for (;;) {
    if (Clock::now() >= deadline || waitGivenUp(false)) {
      inTime = false;
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, SliceMs);
    if (ready <= 0) continue; // the deadline and the keyboard are looked at again
    char buf[4096];
    const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break; // the end of its output
    output.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  if (!inTime) {
    ::kill(pid, SIGKILL);
    unfinished.push_back(pid);
    return false;
  }
  waitForCommand(pid, deadline, false); // its answer is what it wrote, whatever its end
  return true;
}

// The lines of the text, without their line ends.
std::vector<std::string_view> linesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

} // namespace

QueueState queueStateFromLpstat(std::string_view output, std::string_view queue) {
  if (queue.empty()) return QueueState::Missing;
  const std::string printerLine = "printer " + std::string(queue) + " ";
  const std::string accepting = std::string(queue) + " accepting requests";
  const std::string rejecting = std::string(queue) + " not accepting requests";
  bool listed = false;
  bool stopped = false;
  bool accepts = false;
  for (std::string_view line : linesOf(output)) {
    if (startsWith(line, printerLine)) {
      listed = true;
      if (startsWith(line.substr(printerLine.size()), "disabled")) stopped = true;
    }
    if (startsWith(line, accepting)) listed = accepts = true;
    if (startsWith(line, rejecting)) listed = true;
  }
  if (!listed) return QueueState::Missing;
  return accepts && !stopped ? QueueState::Ready : QueueState::Stopped;
}

std::string defaultQueueFromLpstat(std::string_view output) {
  constexpr std::string_view Prefix = "system default destination: ";
  for (std::string_view line : linesOf(output)) {
    if (!startsWith(line, Prefix)) continue;
    std::string_view name = line.substr(Prefix.size());
    name = name.substr(0, name.find('/'));
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.remove_suffix(1);
    return std::string(name);
  }
  return {};
}

QueueState spoolerQueueState(const std::string& queue) {
  std::string name = queue;
  std::string output;
  if (name.empty()) {
    if (!runCommand({"lpstat", "-d"}, output)) return QueueState::Missing;
    name = defaultQueueFromLpstat(output);
    if (name.empty()) return QueueState::Missing;
  }
  // The names are attached to their options: a name that begins with "-" is not
  // taken for an option.
  if (!runCommand({"lpstat", "-p" + name, "-a" + name}, output)) return QueueState::Missing;
  return queueStateFromLpstat(output, name);
}

bool spoolerStartJob(const std::string& queue, SpoolerJob& job) {
  spoolerCollectEnded();
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> args = {"lp"};
  if (!queue.empty()) args.push_back("-d" + queue);
  args.insert(args.end(), {"-o", "raw", "-t", JobTitle});
  const pid_t pid = startCommand(args, pipeFds[0], -1);
  ::close(pipeFds[0]);
  if (pid < 0) {
    ::close(pipeFds[1]);
    return false;
  }
  job.fd = pipeFds[1];
  job.pid = pid;
  return true;
}

void spoolerEndJob(SpoolerJob& job) {
  // The job is closed before lp is waited for: the machine goes on meanwhile, and what
  // it does (the idle hook) must find no job open.
  const SpoolerJob ending = job;
  job = SpoolerJob{};
  if (ending.fd >= 0) ::close(ending.fd);
  // A failure is not reported. An lp that does not end (a scheduler that has stopped
  // answering) is left to hand the job over, or give up, by itself; a key pressed
  // meanwhile ends the wait too, and is left for the program.
  if (ending.pid > 0) waitForCommand(ending.pid, Clock::now() + AnswerTimeLimit, true);
}
