// The printer port: a file that collects the stream, a device, nothing at all, the
// status bits, the idle hook of the host's wait, and raw jobs on a real print spooler.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "authoring/book_blocks.h"
#include "platform/bios.h"
#include "platform/device_write.h"
#include "platform/host.h"
#include "platform/keyboard_buffer.h"
#include "platform/machine.h"
#include "platform/print_spooler.h"
#include "platform/printer_port.h"
#include "tests/support/full_terminal.h"
#include "tests/support/reader_harness.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write(std::string_view bytes) {
  return printerWrite(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::uint8_t biosStatus() {
  Registers r;
  r.ax = 0x0200;
  r.dx = 0;
  int17(r);
  return r.ah();
}

bool ready(std::uint8_t status) {
  return (status & 0xB8) == 0x90;
}

class PrinterPort : public ::testing::Test {
protected:
  void SetUp() override { machineReset(MachineConfig{}); }
  void TearDown() override {
    unsetenv("OCTAVO_PRINTER");
    unsetenv("OCTAVO_PRINTER_IDLE");
    machineReset(MachineConfig{});
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void open(const std::string& target) {
    setenv("OCTAVO_PRINTER", target.c_str(), 1);
    printerOpen();
  }
  fs::path tempDir() {
    dir = fs::path(::testing::TempDir()) /
          ("octavo-printer-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    return dir;
  }
  fs::path dir;
};

TEST_F(PrinterPort, NothingBehindThePortIsNotReadyAndTakesNoWrite) {
  unsetenv("OCTAVO_PRINTER");
  printerOpen();
  EXPECT_FALSE(ready(biosStatus()));
  EXPECT_FALSE(write("x"));
  open("");
  EXPECT_FALSE(ready(biosStatus()));
  EXPECT_FALSE(write("x"));
  // A directory, and a file in a directory that does not exist, cannot be opened.
  const fs::path d = tempDir();
  for (const fs::path& p : {d, d / "missing" / "out.prn"}) {
    open(p.string());
    EXPECT_FALSE(ready(biosStatus())) << p;
    EXPECT_FALSE(write("x")) << p;
  }
}

TEST_F(PrinterPort, FileIsCreatedAtTheFirstWriteAppendedToAndAlwaysReady) {
  const fs::path out = tempDir() / "out.prn";
  open(out.string());
  EXPECT_EQ(biosStatus(), 0x90); // ready: it can be made in its folder
  EXPECT_FALSE(fs::exists(out)) << "a book that prints nothing leaves no file";
  const std::string bytes("\x1B-\x01"
                          "A\x00\xC7\r\n",
                          8);
  EXPECT_TRUE(write(bytes));
  EXPECT_EQ(readFile(out), bytes); // passed on at once, not when the port closes
  printerClose();
  // A second start appends to what the file holds.
  open(out.string());
  EXPECT_TRUE(write("\x0C"));
  EXPECT_EQ(readFile(out), bytes + "\x0C");
}

// A device that stops taking data (a printer off line, a terminal nobody reads)
// holds a write only a short time, and not at all once Esc is waiting; the write
// fails. So does one the device refuses.
TEST_F(PrinterPort, DeviceThatTakesNothingFailsTheWriteSoon) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  open(ttyname(slave));
  EXPECT_EQ(biosStatus(), 0x90);
  const std::string block(4096, 'x');
  keyboardPush({0x1B, 0x01}); // Esc
  bool failed = false;
  for (int i = 0; i < 1000 && !failed; ++i) failed = !write(block);
  EXPECT_TRUE(failed) << "nobody reads the terminal";
  EXPECT_TRUE(keyboardHasKey()) << "the Esc stays for the cancel check";
  keyboardClear();
  EXPECT_FALSE(write(block)) << "given up after a while without Esc";
  printerClose();
  close(slave);
  close(master);

  open("/dev/full");
  EXPECT_EQ(biosStatus(), 0x90);
  EXPECT_FALSE(write("x"));
}

TEST_F(PrinterPort, DeviceWithoutStatusQueryIsReady) {
  open("/dev/null");
  EXPECT_EQ(biosStatus(), 0x90);
  EXPECT_TRUE(write("text"));
}

TEST_F(PrinterPort, SpoolerWithoutItsCommandsIsNotReadyAndTakesNoWrite) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", tempDir().c_str(), 1); // an empty folder: no lp, no lpstat
  for (const char* target : {"cups:", "cups:octavo-test"}) {
    open(target);
    EXPECT_EQ(biosStatus() & 0xB8, PrinterIoError) << target;
    EXPECT_FALSE(write("x")) << target;
    EXPECT_FALSE(printerJobOpen()) << target;
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(PrinterPort, SpoolerQueueNameReachesTheCommandsAsOneArgument) {
  // Through a shell, the name would run a command of its own.
  const fs::path made = tempDir() / "made";
  open("cups:x;touch " + made.string() + ";x");
  EXPECT_FALSE(ready(biosStatus()));
  EXPECT_FALSE(write("x"));
  printerClose();
  EXPECT_FALSE(fs::exists(made));
}

// A print service whose scheduler has stopped answering, played by client commands of
// the test's own in an otherwise empty PATH: an lpstat that never answers, or one that
// says the queue is ready with an lp that never takes its input nor ends (each writes
// its process id into a file, so that the test can end it). The printer never holds
// the machine longer than a device that takes nothing, and Esc (for the status
// question) or any key (for the end of a job) gives the wait up at once.
class SilentSpooler : public PrinterPort {
protected:
  void SetUp() override {
    PrinterPort::SetUp();
    path = std::getenv("PATH") ? std::getenv("PATH") : "";
    tempDir();
  }
  void TearDown() override {
    for (const char* command : {"lpstat", "lp"}) {
      std::ifstream in(dir / (std::string(command) + ".pid"));
      pid_t pid = 0;
      if (in >> pid && pid > 0) ::kill(pid, SIGKILL);
    }
    setenv("PATH", path.c_str(), 1);
    PrinterPort::TearDown();
  }
  // The command as a shell script in the test's folder, which alone is the PATH.
  void command(const std::string& name, const std::string& body) {
    const fs::path file = dir / name;
    std::ofstream(file) << "#!/bin/sh\necho $$ > '" << (dir / (name + ".pid")).string() << "'\n"
                        << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
    setenv("PATH", dir.c_str(), 1);
  }
  static Clock::duration timed(const std::function<void()>& f) {
    const Clock::time_point start = Clock::now();
    f();
    return Clock::now() - start;
  }
  std::string path;
};

constexpr auto Slack = std::chrono::seconds(2);

TEST_F(SilentSpooler, StatusQuestionGivesUpInTheDeviceTimeOrAtEsc) {
  command("lpstat", "exec /bin/sleep 30");
  open("cups:q");
  std::uint8_t status = 0;
  const auto waited = timed([&] { status = biosStatus(); });
  EXPECT_FALSE(ready(status));
  EXPECT_GE(waited, DeviceBusyTimeLimit - Slack);
  EXPECT_LT(waited, DeviceBusyTimeLimit + Slack);

  keyboardPush({0x1B, 0x01}); // Esc
  EXPECT_LT(timed([&] { status = biosStatus(); }), Slack);
  EXPECT_FALSE(ready(status));
  EXPECT_TRUE(keyboardHolds({0x1B, 0x01})) << "left for the program's cancel";
  keyboardClear();
}

TEST_F(SilentSpooler, JobsEndWithoutWaitingForAnLpThatDoesNotEnd) {
  command("lpstat", "echo 'printer q is idle.  enabled since now'\n"
                    "echo 'q accepting requests since now'");
  command("lp", "exec /bin/sleep 30");
  setenv("OCTAVO_PRINTER_IDLE", "1", 1);
  open("cups:q");
  ASSERT_TRUE(ready(biosStatus()));
  // At the end of the program: the device time at most.
  ASSERT_TRUE(write("page\r\n"));
  const auto waited = timed([] { printerClose(); });
  EXPECT_FALSE(printerJobOpen());
  EXPECT_LT(waited, DeviceBusyTimeLimit + Slack);
  // After the idle time, while the reader waits for a key: a key ends the wait at once,
  // and stays for the program.
  ASSERT_TRUE(write("page\r\n"));
  keyboardPush({'q', 0x10});
  EXPECT_LT(timed([] { printerIdleCheck(Clock::now() + std::chrono::seconds(2)); }), Slack);
  EXPECT_FALSE(printerJobOpen());
  EXPECT_TRUE(keyboardHasKey());
  keyboardClear();
}

TEST(SpoolerAnswers, LpstatOutputIsReadForTheQueueNamed) {
  const struct {
    const char* output;
    const char* queue;
    QueueState state;
    const char* what;
  } cases[] = {
      {"printer q is idle.  enabled since Mon Dec 21 03:04:59 2026\n"
       "q accepting requests since Mon Dec 21 03:04:59 2026\n",
       "q", QueueState::Ready, "idle and accepting"},
      {"printer q now printing q-12.  enabled since Mon Dec 21 03:04:59 2026\n"
       "q accepting requests since Mon Dec 21 03:04:59 2026\n",
       "q", QueueState::Ready, "printing and accepting"},
      {"printer q disabled since Mon Dec 21 03:05:03 2026 -\n\tPaused\n"
       "q accepting requests since Mon Dec 21 03:05:03 2026\n",
       "q", QueueState::Stopped, "stopped"},
      {"printer q is idle.  enabled since Mon Dec 21 03:05:03 2026\n\tRejecting Jobs\n"
       "q not accepting requests since Mon Dec 21 03:05:03 2026 -\n\tRejecting Jobs\n",
       "q", QueueState::Stopped, "rejecting jobs"},
      {"", "q", QueueState::Missing, "no such queue: nothing on standard output"},
      {"printer q2 is idle.  enabled since Mon Dec 21 03:04:59 2026\n"
       "q2 accepting requests since Mon Dec 21 03:04:59 2026\n",
       "q", QueueState::Missing, "another queue whose name begins with this one's"},
      {"printer q is idle.  enabled since Mon Dec 21 03:04:59 2026\n"
       "q accepting requests since Mon Dec 21 03:04:59 2026",
       "q", QueueState::Ready, "no line end after the last line"},
      {"q accepting requests since Mon Dec 21 03:04:59 2026\n", "q", QueueState::Ready,
       "a class: no printer line"},
  };
  for (const auto& c : cases) EXPECT_EQ(queueStateFromLpstat(c.output, c.queue), c.state) << c.what;

  const struct {
    const char* output;
    const char* queue;
  } defaults[] = {
      {"system default destination: office\n", "office"},
      {"system default destination: office/duplex\n", "office"},
      {"no system default destination\n", ""},
      {"", ""},
  };
  for (const auto& d : defaults) EXPECT_EQ(defaultQueueFromLpstat(d.output), d.queue) << d.output;
}

TEST(PrinterStatusBits, LinuxStatusMapsToThePcBits) {
  const struct {
    int status;
    bool usb;
    std::uint8_t pc;
    const char* what;
  } cases[] = {
      {0xD8, false, 0x90, "ready: not busy, selected, no acknowledge, no error"},
      {0x58, false, 0x10, "busy"},
      {0xC8, false, 0x80, "off line"},
      {0xF0, false, 0xB8, "out of paper, with the error line active"},
      {0x98, false, 0xD0, "acknowledge active"},
      {0xDF, false, 0x90, "the low three bits are not status lines"},
      {0x18, true, 0xD0, "USB ready: no busy line, no acknowledge line"},
      {0x38, true, 0xF0, "USB out of paper"},
      {0x08, true, 0xC0, "USB not selected"},
  };
  for (const auto& c : cases) {
    const std::uint8_t pc = pcStatusFromLinux(c.status, c.usb);
    EXPECT_EQ(pc, c.pc) << c.what;
  }
}

// The host's wait runs the idle hook and is cut short to the time the hook asks for.
std::vector<int> waits;
int hookDue = -1;
int hookCalls = 0;
void recordWait(int timeoutMs) {
  waits.push_back(timeoutMs);
}
int testHook() {
  ++hookCalls;
  return hookDue;
}

TEST_F(PrinterPort, HostWaitIsCutShortByTheIdleHook) {
  HostOps ops = host();
  ops.wait = recordWait;
  hostInstall(ops);
  hostSetIdleHook(testHook);
  const struct {
    int due, asked, waited;
  } cases[] = {{-1, -1, -1},    {-1, 500, 500},  {250, -1, 250},
               {250, 500, 250}, {250, 100, 100}, {0, -1, 0}};
  for (const auto& c : cases) {
    waits.clear();
    hookCalls = 0;
    hookDue = c.due;
    waitOnHost(c.asked);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(waits[0], c.waited) << "due " << c.due << ", asked " << c.asked;
    EXPECT_EQ(hookCalls, 2); // before the wait and after it
  }
  hostSetIdleHook(nullptr);
}

// --- a real print spooler: .ci/run starts a cupsd with the raw queue octavo-test,
// whose device is a file. Without one the test is skipped.

constexpr const char* TestQueue = "octavo-test";

struct TestQueueInfo {
  bool found = false;
  fs::path output;
  std::string why;
};

// What a CUPS client command writes on standard output, in the C locale.
std::string commandOutput(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(("LC_ALL=C " + command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

TestQueueInfo findTestQueue() {
  TestQueueInfo info;
  // "device for octavo-test: /path/octavo-test.prn" (or with the file: scheme)
  const std::string line = commandOutput(std::string("lpstat -v ") + TestQueue);
  const std::string prefix = std::string("device for ") + TestQueue + ": ";
  if (line.rfind(prefix, 0) != 0) {
    info.why = std::string("no CUPS scheduler with the queue ") + TestQueue +
               " (.ci/run starts one; see README.md)";
    return info;
  }
  std::string device = line.substr(prefix.size());
  while (!device.empty() && (device.back() == '\n' || device.back() == ' ')) device.pop_back();
  for (const char* scheme : {"file://", "file:"})
    if (device.rfind(scheme, 0) == 0) device = device.substr(std::strlen(scheme));
  if (device.empty() || device[0] != '/') {
    info.why = std::string("the queue ") + TestQueue + " does not print to a file: " + device;
    return info;
  }
  info.found = true;
  info.output = device;
  return info;
}

int activeJobs() {
  const std::string jobs = commandOutput(std::string("lpstat -o ") + TestQueue);
  return static_cast<int>(std::count(jobs.begin(), jobs.end(), '\n'));
}

// Waits until the spooler has finished every job of the queue (it writes the file
// when a job has ended), then reads the file. The print command may still be handing
// the job over when the port has closed (the reader does not wait for it), so an
// empty queue counts only once the job's file is there.
std::string spooledOutput(const fs::path& output) {
  for (int i = 0; i < 200 && (!fs::exists(output) || activeJobs() != 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(activeJobs(), 0) << "the spooler did not finish the job";
  return readFile(output);
}

void forgetOutput(const fs::path& output) {
  std::error_code ec;
  fs::remove(output, ec);
}

// cupsdisable, cupsenable, cupsreject or cupsaccept on the test queue.
bool queueCommand(const char* command) {
  return std::system((std::string(command) + " " + TestQueue + " 2>/dev/null").c_str()) == 0;
}

// A book program of numbered lines running in a pseudo-terminal, with LPT1 on the
// printer given; keys are typed as a terminal sends them.
class BookInTerminal {
public:
  BookInTerminal(int lines, const std::string& printer, const std::string& idle) {
    BookBlocks blocks;
    std::string error;
    EXPECT_TRUE(buildBlocks(numberedBook(static_cast<unsigned>(lines)), blocks, error)) << error;
    std::vector<std::uint8_t> program;
    {
      std::ifstream in(OCTAVO_READER_PATH, std::ios::binary);
      program.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(writeBlocksIntoProgram(program, blocks, error)) << error;
    path_ = ::testing::TempDir() + "octavo-print-terminal-" + std::to_string(getpid());
    {
      std::ofstream out(path_, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(program.data()),
                static_cast<std::streamsize>(program.size()));
    }
    chmod(path_.c_str(), 0755);
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("OCTAVO_PRINTER", printer.c_str(), 1);
      setenv("OCTAVO_PRINTER_IDLE", idle.c_str(), 1);
      unsetenv("OCTAVO_SCRIPT");
      execl(path_.c_str(), path_.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    settle();
  }
  ~BookInTerminal() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
    std::remove(path_.c_str());
  }
  BookInTerminal(const BookInTerminal&) = delete;
  BookInTerminal& operator=(const BookInTerminal&) = delete;

  void type(const std::string& keys) {
    EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    settle();
  }
  void signal(int sig) { kill(-pid_, sig); } // to its process group, as a terminal does
  // The program's wait status once it has ended, or -1 when it is still running
  // after the time given.
  int waitForEnd(std::chrono::milliseconds limit) {
    const Clock::time_point giveUp = Clock::now() + limit;
    for (;;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (Clock::now() >= giveUp) return -1;
      drain(10);
    }
  }

private:
  // Reads what the program draws until it has been quiet for a while: the screen
  // sends only changed cells, so a question's text need not arrive in one piece.
  void settle() {
    for (int quiet = 0, i = 0; quiet < 30 && i < 500; ++i) quiet = drain(10) ? 0 : quiet + 1;
  }
  bool drain(int ms) {
    pollfd p{master_, POLLIN, 0};
    char buf[4096];
    return poll(&p, 1, ms) > 0 && ::read(master_, buf, sizeof buf) > 0;
  }

  std::string path_;
  pid_t pid_ = -1;
  int master_ = -1;
};

// Runs a two-line book program in a pseudo-terminal, prints it on the test queue
// (Epson, page length 13, no pause) with a long idle time, sends the signal once the
// printing is done (to its process group: the lp that holds the job must not end
// with it), and returns the program's wait status.
int printThenSignal(int sig) {
  BookInTerminal book(2, std::string("cups:") + TestQueue, "600");
  for (const char* keys : {"p", "e", "w", "13\r", "n"}) book.type(keys);
  book.signal(sig);
  return book.waitForEnd(std::chrono::seconds(60));
}

// A printer that takes nothing (here a terminal nobody reads, already full) does not
// hold the reader: SIGTERM and SIGHUP end the program well before the write would
// give up by itself, and Esc cancels the run once it has.
TEST_F(PrinterPort, BusyPrinterLetsEscAndSignalsThrough) {
  const FullTerminal full;
  ASSERT_TRUE(full.ok());
  const std::string printer = full.name();
  const struct {
    const char* keys; // typed while the printer is busy
    int sig;          // else sent
  } cases[] = {{"", SIGTERM}, {"", SIGHUP}, {"\x1B", 0}};
  const auto soon = DeviceBusyTimeLimit / 2;
  for (const auto& c : cases) {
    BookInTerminal book(300, printer, "5");
    for (const char* keys : {"p", "e", "w", "\r", "n"}) book.type(keys);
    if (*c.keys) {
      book.type(c.keys);
      EXPECT_EQ(book.waitForEnd(std::chrono::milliseconds(0)), -1) << "Esc cancels the run only";
      // The line in flight is not cut short: a printer that takes nothing at all is
      // abandoned after the time without progress, and the run then ends as Esc ends it.
      book.type("q");
      const int status = book.waitForEnd(DeviceBusyTimeLimit + soon);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Esc, then q: " << status;
    } else {
      book.signal(c.sig);
      const int status = book.waitForEnd(soon);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << c.sig << ": " << status;
    }
  }
}

// A printer busy with a line when Esc is pressed still gets the rest of the line: the
// printing stops at its next check, at a line end, so that the next printout does not
// begin on half a line. The printer here is a raw terminal filled to the brim, which a
// thread begins to read slowly a little later; Esc is waiting before the line is sent.
TEST_F(PrinterPort, EscDoesNotCutAWriteToABusyPrinterShort) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  fcntl(slave, F_SETFL, fcntl(slave, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  std::size_t filled = 0;
  for (const std::string fill(64, 'F'); ::write(slave, fill.data(), fill.size()) > 0;)
    filled += fill.size();
  std::atomic<bool> stop{false};
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    char buf[64];
    while (!stop) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<std::size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  open(ttyname(slave));
  const std::string line = "Line 1 of the printout, sent while the printer is busy\r\n";
  keyboardPush({0x1B, 0x01}); // Esc
  EXPECT_TRUE(write(line));
  EXPECT_TRUE(keyboardHolds({0x1B, 0x01})) << "left for the check between lines";
  keyboardClear();
  printerClose();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  reader.join();
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;)
    received.append(buf, static_cast<std::size_t>(n));
  close(slave);
  close(master);
  ASSERT_GE(received.size(), filled);
  EXPECT_EQ(received.substr(filled), line);
}

// All spooler cases in one test: they share the queue's one output file.
TEST_F(PrinterPort, SpoolerTakesRawJobsByteForByte) {
  const TestQueueInfo queue = findTestQueue();
  if (!queue.found) GTEST_SKIP() << queue.why;
  queueCommand("cancel -a"); // jobs an earlier run left behind

  // Every byte value, in writes of different sizes; the job ends when the port closes.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  forgetOutput(queue.output);
  setenv("OCTAVO_PRINTER_IDLE", "600", 1);
  open(std::string("cups:") + TestQueue);
  EXPECT_EQ(biosStatus(), 0x90);
  EXPECT_TRUE(write(all.substr(0, 1)));
  EXPECT_TRUE(write(all.substr(1, 26)));
  EXPECT_TRUE(write(all.substr(27)));
  EXPECT_TRUE(printerJobOpen());
  printerClose();
  EXPECT_FALSE(printerJobOpen());
  EXPECT_EQ(spooledOutput(queue.output), all);

  // "cups:" is the default destination, when the test queue is the default.
  if (defaultQueueFromLpstat(commandOutput("lpstat -d")) == TestQueue) {
    forgetOutput(queue.output);
    open("cups:");
    EXPECT_EQ(biosStatus(), 0x90);
    EXPECT_TRUE(write("default\r\n"));
    printerClose();
    EXPECT_EQ(spooledOutput(queue.output), "default\r\n");
  }

  // The job ends by itself after the idle time without a write, not before.
  forgetOutput(queue.output);
  setenv("OCTAVO_PRINTER_IDLE", "5", 1);
  open(std::string("cups:") + TestQueue);
  EXPECT_TRUE(write("\x1B"
                    "E"
                    "page\r\n"));
  const Clock::time_point written = Clock::now();
  printerIdleCheck(written + std::chrono::milliseconds(4900));
  EXPECT_TRUE(printerJobOpen());
  printerIdleCheck(written + std::chrono::milliseconds(5000));
  EXPECT_FALSE(printerJobOpen());
  EXPECT_EQ(spooledOutput(queue.output), "\x1B"
                                         "Epage\r\n");
  // The next write starts a new job.
  forgetOutput(queue.output);
  EXPECT_TRUE(write("\x0C"));
  EXPECT_TRUE(printerJobOpen());
  machineReset(MachineConfig{}); // the machine's reset ends it too
  EXPECT_EQ(spooledOutput(queue.output), "\x0C");

  // A queue that does not exist is not ready and takes no write.
  open("cups:octavo-no-such-queue");
  EXPECT_FALSE(ready(biosStatus()));
  EXPECT_FALSE(write("x"));

  // A stopped queue, and one that rejects jobs, are not ready.
  open(std::string("cups:") + TestQueue);
  if (queueCommand("cupsdisable")) {
    EXPECT_FALSE(ready(biosStatus())) << "stopped";
    EXPECT_FALSE(write("x")) << "stopped";
    queueCommand("cupsenable");
  } else {
    ADD_FAILURE() << "cannot stop the queue";
  }
  if (queueCommand("cupsreject")) {
    EXPECT_FALSE(ready(biosStatus())) << "rejecting jobs";
    EXPECT_FALSE(write("x")) << "rejecting jobs";
    queueCommand("cupsaccept");
  } else {
    ADD_FAILURE() << "cannot make the queue reject jobs";
  }
  EXPECT_EQ(biosStatus(), 0x90);

  // The whole reader printing two pages of 13 lines on Epson; the job ends when the
  // program ends (here when the keys run out).
  forgetOutput(queue.output);
  setenv("OCTAVO_PRINTER", (std::string("cups:") + TestQueue).c_str(), 1);
  setenv("OCTAVO_PRINTER_IDLE", "600", 1);
  runReader(numberedBook(2), "p e w \"13\" Enter n");
  const std::string header1 = std::string(72, ' ') + "1.\r\n\r\n\r\n\r\n\r\n\r\n";
  const std::string header2 = std::string(72, ' ') + "2.\r\n\r\n\r\n\r\n\r\n\r\n";
  EXPECT_EQ(spooledOutput(queue.output), "\x1B"
                                         "C"
                                         "\x0D" +
                                             header1 + "Line 1\r\n\f" + header2 +
                                             "Line 2\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

  // A printout still waiting for the idle time-out when the book is told to end
  // (SIGTERM, or SIGHUP from a closed terminal window) is sent before it ends.
  for (int sig : {SIGTERM, SIGHUP}) {
    forgetOutput(queue.output);
    EXPECT_TRUE(WIFSIGNALED(printThenSignal(sig))) << "signal " << sig;
    EXPECT_EQ(spooledOutput(queue.output), "\x1B"
                                           "C"
                                           "\x0D" +
                                               header1 + "Line 1\r\n\f" + header2 +
                                               "Line 2\r\n\r\n\r\n\r\n\r\n\r\n\r\n")
        << "signal " << sig;
  }
}

} // namespace
