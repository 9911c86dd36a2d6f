// The printer port: a file that collects the stream, a device, nothing at all, the
// status bits, the idle hook of the host's wait, and raw jobs on a real print spooler.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "authoring/book_blocks.h"
#include "platform/bios.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/printer_port.h"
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

TEST_F(PrinterPort, FileIsCreatedAppendedToAndAlwaysReady) {
  const fs::path out = tempDir() / "out.prn";
  open(out.string());
  EXPECT_TRUE(fs::exists(out)); // created when the port opens
  EXPECT_EQ(biosStatus(), 0x90);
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

TEST_F(PrinterPort, DeviceWithoutStatusQueryIsReady) {
  open("/dev/null");
  EXPECT_EQ(biosStatus(), 0x90);
  EXPECT_TRUE(write("text"));
}

TEST_F(PrinterPort, SpoolerWithoutItsLibraryIsNotReadyAndTakesNoWrite) {
  printerSpoolerLibrary("liboctavo-no-such-library.so.2");
  for (const char* target : {"cups:", "cups:octavo-test"}) {
    open(target);
    EXPECT_EQ(biosStatus() & 0xB8, PrinterIoError) << target;
    EXPECT_FALSE(write("x")) << target;
    EXPECT_FALSE(printerJobOpen()) << target;
  }
  printerSpoolerLibrary("libcups.so.2");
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

TestQueueInfo findTestQueue() {
  TestQueueInfo info;
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, TestQueue, nullptr);
  if (!dest) {
    info.why = std::string("no print spooler with the queue ") + TestQueue +
               " (.ci/run starts one): " + cupsLastErrorString();
    return info;
  }
  const char* uri = cupsGetOption("device-uri", dest->num_options, dest->options);
  const std::string device = uri ? uri : "";
  cupsFreeDests(1, dest);
  if (device.rfind("file:", 0) != 0) {
    info.why = std::string("the queue ") + TestQueue + " does not print to a file: " + device;
    return info;
  }
  info.found = true;
  info.output = device.rfind("file://", 0) == 0 ? device.substr(7) : device.substr(5);
  return info;
}

int activeJobs() {
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, TestQueue, 0, CUPS_WHICHJOBS_ACTIVE);
  cupsFreeJobs(n, jobs);
  return n;
}

// Waits until the spooler has finished every job of the queue (it writes the file
// when a job has ended), then reads the file.
std::string spooledOutput(const fs::path& output) {
  for (int i = 0; i < 200 && activeJobs() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(activeJobs(), 0) << "the spooler did not finish the job";
  return readFile(output);
}

void forgetOutput(const fs::path& output) {
  std::error_code ec;
  fs::remove(output, ec);
}

bool queueRequest(ipp_op_t op) {
  ipp_t* request = ippNewRequest(op);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", 0,
                   "/printers/%s", TestQueue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
  return cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

// Runs a two-line book program in a pseudo-terminal, prints it on the test queue
// (Epson, page length 13, no pause) with a long idle time, sends the signal once the
// printing is done, and returns the program's wait status.
int printThenSignal(const TestQueueInfo&, int sig) {
  BookSpec book = numberedBook(2);
  BookBlocks blocks;
  std::string error;
  EXPECT_TRUE(buildBlocks(book, blocks, error)) << error;
  std::vector<std::uint8_t> program;
  {
    std::ifstream in(OCTAVO_READER_PATH, std::ios::binary);
    program.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_TRUE(writeBlocksIntoProgram(program, blocks, error)) << error;
  const std::string path = ::testing::TempDir() + "octavo-print-signal-" + std::to_string(getpid());
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(program.data()),
              static_cast<std::streamsize>(program.size()));
  }
  chmod(path.c_str(), 0755);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("OCTAVO_PRINTER", (std::string("cups:") + TestQueue).c_str(), 1);
    setenv("OCTAVO_PRINTER_IDLE", "600", 1);
    unsetenv("OCTAVO_SCRIPT");
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Reads what the program draws until it has been quiet for a while: the screen
  // sends only changed cells, so a question's text need not arrive in one piece.
  const auto settle = [&] {
    for (int quiet = 0, i = 0; quiet < 30 && i < 500; ++i) {
      pollfd p{master, POLLIN, 0};
      char buf[4096];
      if (poll(&p, 1, 10) > 0 && ::read(master, buf, sizeof buf) > 0)
        quiet = 0;
      else
        ++quiet;
    }
  };
  settle();
  for (const char* keys : {"p", "e", "w", "13\r", "n"}) {
    const std::size_t length = std::char_traits<char>::length(keys);
    EXPECT_EQ(::write(master, keys, length), static_cast<ssize_t>(length));
    settle();
  }
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  std::remove(path.c_str());
  return status;
}

// All spooler cases in one test: they share the queue's one output file.
TEST_F(PrinterPort, SpoolerTakesRawJobsByteForByte) {
  const TestQueueInfo queue = findTestQueue();
  if (!queue.found) GTEST_SKIP() << queue.why;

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
  if (cups_dest_t* d = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)) {
    const bool isDefault = std::string(d->name) == TestQueue;
    cupsFreeDests(1, d);
    if (isDefault) {
      forgetOutput(queue.output);
      open("cups:");
      EXPECT_EQ(biosStatus(), 0x90);
      EXPECT_TRUE(write("default\r\n"));
      printerClose();
      EXPECT_EQ(spooledOutput(queue.output), "default\r\n");
    }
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
  if (queueRequest(IPP_OP_PAUSE_PRINTER)) {
    EXPECT_FALSE(ready(biosStatus())) << "stopped";
    queueRequest(IPP_OP_RESUME_PRINTER);
  } else {
    ADD_FAILURE() << "cannot stop the queue: " << cupsLastErrorString();
  }
  if (queueRequest(IPP_OP_CUPS_REJECT_JOBS)) {
    EXPECT_FALSE(ready(biosStatus())) << "rejecting jobs";
    queueRequest(IPP_OP_CUPS_ACCEPT_JOBS);
  } else {
    ADD_FAILURE() << "cannot make the queue reject jobs: " << cupsLastErrorString();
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
    EXPECT_TRUE(WIFSIGNALED(printThenSignal(queue, sig))) << "signal " << sig;
    EXPECT_EQ(spooledOutput(queue.output), "\x1B"
                                           "C"
                                           "\x0D" +
                                               header1 + "Line 1\r\n\f" + header2 +
                                               "Line 2\r\n\r\n\r\n\r\n\r\n\r\n\r\n")
        << "signal " << sig;
  }
}

} // namespace
