// Printing through the P key, with LPT1 collecting the stream in a file: each stream
// compared byte for byte with one written out by hand from the printer tables, the
// questions and their Esc, the pause, the cancel between lines, and a printer that is
// not ready.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/host.h"
#include "platform/printer_port.h"
#include "reader/command_loop.h"
#include "reader/printing.h"
#include "reader/reader_state.h"
#include "tests/support/full_terminal.h"
#include "tests/support/key_wait_snapshots.h"
#include "tests/support/reader_harness.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

constexpr int Bottom = 25;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pieces of the stream, from the tables.
std::string ends(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}
// The page number right-aligned in 73 columns, a period, and six line ends.
std::string header(int page) {
  const std::string number = std::to_string(page);
  return std::string(73 - number.size(), ' ') + number + "." + ends(6);
}
std::string numberedLines(int first, int last) {
  std::string s;
  for (int n = first; n <= last; ++n) s += "Line " + std::to_string(n) + "\r\n";
  return s;
}
const std::string Hp66 = "\x1B&l66P";
const std::string Epson66 = "\x1B"
                            "C"
                            "\x42";

int bells = 0;
void countBell() {
  ++bells;
}

class Printing : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/octavo-print-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
    out = dir / "lpt1.prn";
    setenv("OCTAVO_PRINTER", out.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("OCTAVO_PRINTER");
    fs::remove_all(dir);
  }

  // Runs the reader with the keys (until they run out) and returns what the printer got.
  std::string run(const BookSpec& book, const std::string& keys) {
    fs::remove(out); // the port appends to what the file holds
    startOnly(book, keys);
    recordKeyWaits();
    HostOps ops = host();
    ops.bell = countBell;
    hostInstall(ops);
    bells = 0;
    catchHalt(runCommandLoop);
    return readFile(out);
  }

  // Whether the bottom row began with the text while some key was awaited.
  static bool bottomShowed(const std::string& text) {
    for (const KeyWaitSnapshot& w : keyWaits())
      if (w.textAt(1, Bottom, static_cast<int>(text.size())) == text) return true;
    return false;
  }

  fs::path dir, out;
};

TEST_F(Printing, PagesBreaksAndTheFilledLastPage) {
  const struct {
    const char* what;
    unsigned lines;
    const char* keys;
    std::string stream;
  } cases[] = {
      {"Enter chooses Epson; 54 lines fill one page of 66", 54, "p Enter w Enter n",
       Epson66 + header(1) + numberedLines(1, 54) + ends(6)},
      {"Epson, one line more: a form feed, page 2, then 59 line ends", 55, "p e w Enter n",
       Epson66 + header(1) + numberedLines(1, 54) + "\f" + header(2) + "Line 55\r\n" + ends(59)},
      {"HP, 54 lines", 54, "p h w Enter n", Hp66 + header(1) + numberedLines(1, 54) + ends(6)},
      {"HP, one line more: six line ends between the pages", 55, "p h w Enter n",
       Hp66 + header(1) + numberedLines(1, 54) + ends(6) + header(2) + "Line 55\r\n" + ends(59)},
      {"HP, page length 13: one line a page", 3, "p h w \"13\" Enter n",
       "\x1B&l13P" + header(1) + "Line 1\r\n" + ends(6) + header(2) + "Line 2\r\n" + ends(6) +
           header(3) + "Line 3\r\n" + ends(6)},
      {"Epson, page length 13: the length byte is 0Dh", 2, "p e w \"13\" Enter n",
       "\x1B"
       "C"
       "\x0D" +
           header(1) + "Line 1\r\n" + "\f" + header(2) + "Line 2\r\n" + ends(6)},
      {"Epson, page length 199: the byte C7h", 1, "p e w \"199\" Enter n",
       "\x1B"
       "C"
       "\xC7" +
           header(1) + "Line 1\r\n" + ends(192)},
      {"an empty range: command, first header, 60 line ends", 0, "p e w Enter n",
       Epson66 + header(1) + ends(60)},
      {"a key other than Esc during printing is dropped", 2, "p e w Enter n &x",
       Epson66 + header(1) + numberedLines(1, 2) + ends(58)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(numberedBook(c.lines), c.keys), c.stream) << c.what;
    EXPECT_NE(screenTextAt(1, Bottom, 10), "  PRINTING") << c.what << ": status lines drawn";
  }
}

TEST_F(Printing, PageNumbersEndInColumn73WithThePeriodIn74) {
  const std::string stream = run(numberedBook(10), "p e w \"13\" Enter n");
  const std::string page1 = std::string(72, ' ') + "1.\r\n";
  const std::string page10 = std::string(71, ' ') + "10.\r\n";
  EXPECT_EQ(stream.find(page1), 3u); // right after ESC C 13
  const std::size_t at = stream.find("\f" + page10);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(stream[at + 1 + 72], '0'); // column 73
  EXPECT_EQ(stream[at + 1 + 73], '.'); // column 74
}

TEST_F(Printing, TranslatesBoxesTabsMarksAndFormatCodes) {
  BookSpec book;
  book.title = "Boxes";
  book.leftMargin = 5;
  book.lines = {"\xDA\xC4\xC4\xBF", // single box: corners become blanks,
                "\xB3"
                "ab"
                "\xB3", // lines become hyphens and bars
                "\xC0\xC4\xC4\xD9",
                "\xC9\xCD\xBB", // double box
                "\xBA\xBA",
                "\xC8\xCD\xBC",
                "\xC3\xC5\xCE\xB4\x82\xE9", // junctions and other 8-bit characters unchanged
                "a\tb~c",                   // tab as eight blanks, no "~"
                "\x06"
                "B"
                "\x05"
                "\x10"
                "I"
                "\x11"
                "\x03"
                "U"
                "\x04"};
  const std::string boxes = "      -- \r\n"
                            "     |ab|\r\n"
                            "      -- \r\n"
                            "      - \r\n"
                            "     ||\r\n"
                            "      - \r\n"
                            "     \xC3\xC5\xCE\xB4\x82\xE9\r\n"
                            "     a        bc\r\n";
  const struct {
    const char* keys;
    std::string start, codes;
  } cases[] = {
      {"p h w Enter n", Hp66,
       "\x1B(s5B"
       "B"
       "\x1B(s0B"
       "\x1B(s1S"
       "I"
       "\x1B(s0S"
       "\x1B&dD"
       "U"
       "\x1B&d@"},
      {"p e w Enter n", Epson66,
       "\x1B"
       "E"
       "B"
       "\x1B"
       "F"
       "\x1B"
       "4"
       "I"
       "\x1B"
       "5"
       "\x1B-\x01"
       "U"
       "\x1B-\x00"s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(book, c.keys),
              c.start + header(1) + boxes + "     " + c.codes + "\r\n" + ends(51))
        << c.keys;
}

TEST_F(Printing, OnCodeStaysOnAcrossPagesAndAfterTheRun) {
  BookSpec book;
  book.title = "Bold";
  book.lines = {"\x06"
                "bold",
                "still"};
  EXPECT_EQ(run(book, "p e w \"13\" Enter n"), "\x1B"
                                               "C"
                                               "\x0D" +
                                                   header(1) +
                                                   "\x1B"
                                                   "Ebold\r\n" +
                                                   "\f" + header(2) + "still\r\n" + ends(6));
}

TEST_F(Printing, PauseAfterEachPage) {
  const std::string twoPages =
      Epson66 + header(1) + numberedLines(1, 54) + "\f" + header(2) + "Line 55\r\n" + ends(59);
  // Enter at the pause question means pause; Y at "Continue with next page" goes on.
  EXPECT_EQ(run(numberedBook(55), "p e w Enter Enter y"), twoPages);
  EXPECT_TRUE(bottomShowed(" Pause after each page ? (Y/N) Y "));
  EXPECT_TRUE(bottomShowed(" Continue with next page ? (Y/N) Y "));
  // No stops at once: the form feed has gone, nothing after it.
  EXPECT_EQ(run(numberedBook(55), "p e w Enter y n"),
            Epson66 + header(1) + numberedLines(1, 54) + "\f");
  // One page only: no question after the last line.
  EXPECT_EQ(run(numberedBook(54), "p e w Enter y"),
            Epson66 + header(1) + numberedLines(1, 54) + ends(6));
  EXPECT_FALSE(bottomShowed(" Continue with next page"));
}

TEST_F(Printing, EscSendsNothingAtEachQuestionAndStopsBetweenLines) {
  for (const char* keys : {"p Esc", "p e Esc", "p h w Esc", "p e s \"13\" Esc"})
    EXPECT_EQ(run(numberedBook(3), keys), "") << keys;
  // Esc waiting when the first line is due: the command and the header only.
  EXPECT_EQ(run(numberedBook(3), "p e w Enter n &Esc"), Epson66 + header(1));
}

TEST_F(Printing, RefusedPageLengthAsksRangeAndLengthAgain) {
  const std::string page13 = "\x1B"
                             "C"
                             "\x0D" +
                             header(1) + "Line 1\r\n" + ends(6);
  const std::string page66 = Epson66 + header(1) + "Line 1\r\n" + ends(59);
  const struct {
    const char* keys;
    const char* offered; // the default of the second page-length prompt
    std::string stream;
  } cases[] = {
      // Enter takes the refused default, which is refused again.
      {"p e w \"12\" Enter w Enter w \"13\" Enter n", " Printing page length: 12 ", page13},
      {"p e w \"200\" Enter c \"13\" Enter n", " Printing page length: 200 ", page13},
      {"p e w \"-5\" Enter w \"13\" Enter n", " Printing page length: -5 ", page13},
      // Not a number, an empty answer included: 66 again.
      {"p e w \"12\" Enter w \"abc\" Enter w Enter n", " Printing page length: 66 ", page66},
      {"p e w Backspace Backspace Enter w Enter n", " Printing page length: 66 ", page66},
      // Blanks around the number are allowed.
      {"p e w \" 20 \" Enter n", " Printing page length: 66 ",
       "\x1B"
       "C"
       "\x14" +
           header(1) + "Line 1\r\n" + ends(13)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(numberedBook(1), c.keys), c.stream) << c.keys;
    EXPECT_TRUE(bottomShowed(c.offered)) << c.keys;
  }
}

TEST_F(Printing, PrinterNotReadyBeepsAndSendsNothing) {
  const fs::path missing = dir / "no-such-dir" / "lpt1.prn";
  // The spooler printer on a machine where the spooler's commands are not installed.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", dir.c_str(), 1);
  for (const char* target : {"", missing.c_str(), "cups:"}) {
    setenv("OCTAVO_PRINTER", target, 1);
    run(numberedBook(3), "p Esc");
    EXPECT_EQ(bells, 1) << target;
    EXPECT_TRUE(bottomShowed("  Printer not ready.  Press Esc.  ")) << target;
    EXPECT_FALSE(bottomShowed(" <H>ewlett")) << target;
    EXPECT_FALSE(fs::exists(missing));
  }
  setenv("PATH", path.c_str(), 1);
}

TEST_F(Printing, WriteThePrinterDoesNotTakeEndsTheRunWithPrinterNotReady) {
  const FullTerminal full;
  ASSERT_TRUE(full.ok());
  const std::string shown = "  Printer not ready.  Press Esc.  ";
  const struct {
    std::string printer;
    const char* keys;
    bool reported;
    const char* what;
  } cases[] = {
      {"/dev/full", "p e w Enter n", true, "a device that refuses the write"},
      {full.name(), "p e w Enter n", true, "a terminal nobody reads: given up after a while"},
      {full.name(), "p e w Enter n &Esc", false, "the same, with Esc pressed: a cancel"},
  };
  for (const auto& c : cases) {
    setenv("OCTAVO_PRINTER", c.printer.c_str(), 1);
    run(numberedBook(3), c.keys);
    EXPECT_EQ(bells, c.reported ? 1 : 0) << c.what;
    EXPECT_EQ(bottomShowed(shown), c.reported) << c.what;
    // The run ended there: the page is shown again, not the banner or a question.
    EXPECT_NE(screenTextAt(1, Bottom, 10), "  PRINTING") << c.what;
  }
}

// The bottom rows the machine showed whenever the program waited or looked for a key.
std::set<std::string> bottomWhileWaiting;
int noteBottomRow() {
  bottomWhileWaiting.insert(screenTextAt(1, Bottom, 49));
  return -1;
}

// A print service that does not answer its status question (an lpstat that never
// ends): the bottom line says what the reader waits for, "Printer not ready" comes
// after the device time, and Esc gives the question up and cancels without a word.
TEST_F(Printing, PrintServiceThatDoesNotAnswerShowsWhatItWaitsForAndEscCancels) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  { std::ofstream(dir / "lpstat") << "#!/bin/sh\nexec /bin/sleep 30\n"; }
  fs::permissions(dir / "lpstat", fs::perms::owner_all);
  setenv("PATH", dir.c_str(), 1);
  setenv("OCTAVO_PRINTER", "cups:q", 1);
  for (const bool esc : {false, true}) {
    fs::remove(out);
    startOnly(numberedBook(3), esc ? "p &Esc" : "p Esc");
    recordKeyWaits();
    HostOps ops = host();
    ops.bell = countBell;
    hostInstall(ops);
    bells = 0;
    bottomWhileWaiting.clear();
    hostSetIdleHook(noteBottomRow);
    catchHalt(runCommandLoop);
    hostSetIdleHook(nullptr);
    EXPECT_TRUE(bottomWhileWaiting.count("  WAITING FOR THE PRINTER (press Esc to cancel)  "))
        << esc;
    EXPECT_EQ(bells, esc ? 0 : 1) << esc;
    EXPECT_EQ(bottomShowed("  Printer not ready.  Press Esc.  "), !esc) << esc;
    EXPECT_FALSE(bottomShowed(" <H>ewlett")) << esc;
    EXPECT_FALSE(fs::exists(out));
  }
  setenv("PATH", path.c_str(), 1);
}

TEST(PrintingBanner, YellowOnBlueAtTheLeftOfTheBottomRow) {
  startOnly(numberedBook(3));
  const std::string before = screenTextAt(35, Bottom, 46);
  showPrintingBanner();
  EXPECT_EQ(screenTextAt(1, Bottom, 34), "  PRINTING (press Esc to cancel)  ");
  for (int c = 1; c <= 34; ++c) EXPECT_EQ(screenAttr(c, Bottom), 0x1E) << c;
  EXPECT_EQ(screenTextAt(35, Bottom, 46), before);
}

} // namespace
