// Fuzz target: the whole reader in the script host, driven by random keys over small
// generated books, with what the reader always keeps true checked each time it waits
// for a key.
//
// Input: the first six bytes choose the book (a generated one, or with a first byte of
// FDh to FFh one of the three delivered books), the machine and the command line; every
// byte after them is one key (low seven bits: which key, bit 7: typed ahead, so that
// it arrives together with the key before it). When the keys run out the program ends
// as after Ctrl-Break.
//
// What is checked at every key wait is in reader_runner.h. File names typed by the
// keys never hold "/", so exported files stay in the target's temporary directory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "book/book_image.h"
#include "book/dictionary.h"
#include "host/script_host.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"
#include "tests/fuzz/reader_runner.h"

namespace {

// ---- Keys ------------------------------------------------------------------------

constexpr PcKey ExtKey(std::uint8_t scanCode) {
  return {0, scanCode};
}

// Every key the reader binds or a prompt, the menu or the line editor reads, and a
// few it does not. Indices past the table type the character of that code.
const PcKey NamedKeys[] = {
    {27, scan::Esc},
    {13, scan::Enter},
    {9, scan::Tab},
    ExtKey(15),
    {32, scan::Space},
    {8, scan::Backspace},
    ExtKey(scan::Up),
    ExtKey(scan::Down),
    ExtKey(scan::Left),
    ExtKey(scan::Right),
    ExtKey(scan::Home),
    ExtKey(scan::End),
    ExtKey(scan::PgUp),
    ExtKey(scan::PgDn),
    ExtKey(scan::Ins),
    ExtKey(scan::Del),
    ExtKey(scan::CtrlPgUp),
    ExtKey(scan::CtrlPgDn),
    ExtKey(scan::CtrlLeft),
    ExtKey(scan::CtrlRight),
    ExtKey(scan::CtrlHome),
    ExtKey(scan::CtrlEnd),
    ExtKey(46) /* Alt-C */,
    ExtKey(86) /* Shift-F3 */,
    ExtKey(103),
    ExtKey(104),
    ExtKey(105),
    ExtKey(107),
    ExtKey(109),
    ExtKey(111),
    ExtKey(112),
    ExtKey(113),
    ExtKey(scan::F1),
    ExtKey(61) /* F3 */,
    ExtKey(scan::F10),
    ExtKey(scan::AltHome),
};
constexpr std::size_t NamedKeyCount = sizeof NamedKeys / sizeof NamedKeys[0];

PcKey keyOfByte(std::uint8_t b) {
  const std::uint8_t index = b & 0x7F;
  if (index < NamedKeyCount) return NamedKeys[index];
  // The remaining indices are characters: the command letters among them.
  char c = static_cast<char>(index);
  if (c == '/') c = '\\'; // keeps exported files inside the working directory
  return {static_cast<std::uint8_t>(c), scanCodeOfChar(c)};
}

// ---- Books -----------------------------------------------------------------------

constexpr std::uint8_t SectionCounts[] = {0, 1, 2, 17, 31, 56};
constexpr std::uint16_t LineCounts[] = {0, 1, 3, 23, 24, 61, 400, 2500};
constexpr std::size_t TextBudget = 60000;

struct Chooser {
  std::uint32_t seed;
  std::uint32_t next() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  }
  std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : next() % n; }
};

const char* const Words[] = {"the",   "Octavo", "reader", "page",  "line", "section",
                             "a",     "search", "export", "print", "menu", "colour",
                             "Quit?", "~",      "end",    "zebra", "MATCH"};

std::string wordText(Chooser& r) {
  return Words[r.below(sizeof Words / sizeof Words[0])];
}

unsigned expandedWidth(std::uint8_t b, bool dictionary) {
  if (b == TabCode) return 8;
  if (dictionary && isDictionaryByte(b)) return dictionaryEntry(b).length;
  return 1;
}

// One stored line of a kind picked by the chooser, at most `maxBytes` bytes and 255
// expanded characters (format codes count, as export shows them).
std::string makeLine(Chooser& r, bool dictionary, bool rawLines, std::size_t maxBytes) {
  std::string line;
  unsigned width = 0;
  const unsigned kind = r.below(10);
  bool raw = false;
  if (rawLines && dictionary && kind == 9 && maxBytes > 0) {
    line += static_cast<char>(RawLineMark);
    raw = true;
  }
  const unsigned target = kind == 0   ? 0
                          : kind <= 2 ? 255 // as wide as a line can be: the sideways scroll
                                      : r.below(90);
  while (width < target && line.size() < maxBytes) {
    std::uint8_t b = 0;
    switch (r.below(8)) {
    case 0: {
      // Format codes, not always in pairs.
      constexpr std::uint8_t Codes[] = {UnderlineOn, UnderlineOff, BoldOn,
                                        BoldOff,     ItalicOn,     ItalicOff};
      b = Codes[r.below(6)];
      break;
    }
    case 1:
      b = static_cast<std::uint8_t>(r.below(2) ? TabCode : SectionMark);
      break;
    case 2:
      b = static_cast<std::uint8_t>(FirstDictionaryCode + r.below(128));
      break;
    case 3:
      b = static_cast<std::uint8_t>(r.below(32) | (r.below(2) ? 0 : 0xE0)); // controls, 255
      if (b == LineEnd) b = ' ';
      break;
    default: {
      const std::string w = wordText(r) + " ";
      for (char c : w) {
        if (width + 1 > 255 || line.size() >= maxBytes) break;
        line += c;
        ++width;
      }
      continue;
    }
    }
    const unsigned w = expandedWidth(b, dictionary && !raw);
    if (width + w > 255 || line.size() >= maxBytes) break;
    line += static_cast<char>(b);
    width += w;
  }
  return line;
}

std::string menuName(Chooser& r, unsigned k) {
  std::string name = wordText(r);
  name[0] = static_cast<char>(name[0] == '~' ? 'T' : name[0]);
  name += " " + std::to_string(k);
  while (r.below(3) == 0 && name.size() < 36) name += " " + wordText(r);
  if (r.below(4) == 0) name += "   "; // trailing blanks, trimmed by the reader
  return name.substr(0, 40);
}

// The lines and sections of a book, from the section and line counts, the dictionary
// and raw-line flags and three bits of content seed. The header's single-byte options
// are set afterwards (setOptions), so that few books need to be built.
BookSpec makeBook(const std::uint8_t* config) {
  Chooser r{static_cast<std::uint32_t>(config[5] >> 5) * 2654435761u + config[1] % 8u};
  BookSpec b;
  const unsigned sections = SectionCounts[config[0] % 6];
  const unsigned lines = std::max<unsigned>(LineCounts[config[1] % 8], sections);
  b.dictionaryUsed = (config[2] & 2) != 0;
  const bool rawLines = (config[2] & 4) != 0;
  b.title = "Fuzz book " + std::to_string(sections) + "/" + std::to_string(lines);
  b.titleLines = {"A generated book", "for the fuzzer"};
  for (unsigned k = 0; k < 10; ++k) b.infoLines.push_back("Info " + std::to_string(k));
  const std::size_t perLine = lines == 0 ? 0 : std::max<std::size_t>(4, TextBudget / lines);
  std::size_t total = 0;
  for (unsigned n = 0; n < lines; ++n) {
    const std::size_t left = TextBudget - (lines - n); // one line end for each line to come
    const std::size_t room = total >= left ? 0 : std::min(perLine * 3, left - total);
    std::string line = makeLine(r, b.dictionaryUsed, rawLines, std::min<std::size_t>(room, 255));
    total += line.size() + 1;
    b.lines.push_back(std::move(line));
  }
  for (unsigned k = 0; k < sections; ++k) {
    const unsigned first =
        1 + static_cast<unsigned>(static_cast<unsigned long>(k) * lines / sections);
    b.sections.push_back({menuName(r, k + 1), static_cast<std::uint16_t>(first)});
  }
  return b;
}

void setOptions(BookHeader& h, const std::uint8_t* config) {
  const std::uint8_t flags = config[2];
  h.leftMargin = (flags & 1) ? 80 : 0;
  h.outputOptions = static_cast<std::uint8_t>((flags >> 3) & 3);
  h.menuScheme = static_cast<std::uint8_t>(1 + ((flags >> 5) & 3) % 3);
  h.colourScheme = static_cast<std::uint8_t>(config[5] % 19);
  if (!(flags & 0x80)) h.titleLineCount = h.infoLineCount = 0;
}

std::map<std::uint32_t, BookBlocks> bookCache;

// The delivered books, read out of their programs once; empty when not built.
constexpr std::uint8_t FirstDeliveredBook = 0xFD;
const char* const DeliveredBooks[] = {"guide", "handbook", "sampler"};

const BookBlocks* deliveredBook(std::uint8_t choice) {
  static std::map<std::uint8_t, BookBlocks> books;
  if (choice < FirstDeliveredBook) return nullptr;
  auto found = books.find(choice);
  if (found == books.end()) {
    BookBlocks blocks;
    const std::string path =
        std::string(OCTAVO_BOOK_DIR) + "/" + DeliveredBooks[choice - FirstDeliveredBook];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::uint8_t> program;
    if (f) {
      std::uint8_t buf[65536];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        program.insert(program.end(), buf, buf + n);
      std::fclose(f);
    }
    std::string error;
    if (!readBlocksFromProgram(program, blocks, error)) {
      std::fprintf(stderr, "%s: %s; a generated book instead\n", path.c_str(), error.c_str());
      blocks = BookBlocks{};
    }
    found = books.emplace(choice, std::move(blocks)).first;
  }
  return found->second.header.empty() ? nullptr : &found->second;
}

const BookBlocks& blocksFor(const std::uint8_t* config) {
  if (const BookBlocks* delivered = deliveredBook(config[0])) return *delivered;
  const std::uint32_t key = static_cast<std::uint32_t>(config[0] % 6) |
                            static_cast<std::uint32_t>(config[1] % 8) << 4 |
                            static_cast<std::uint32_t>(config[2] & 6) << 8 |
                            static_cast<std::uint32_t>(config[5] >> 5) << 16;
  auto found = bookCache.find(key);
  if (found != bookCache.end()) return found->second;
  if (bookCache.size() >= 256) bookCache.clear();
  BookBlocks blocks;
  std::string error;
  if (!buildBlocks(makeBook(config), blocks, error)) {
    std::fprintf(stderr, "generated book does not fit: %s\n", error.c_str());
    std::abort();
  }
  return bookCache.emplace(key, std::move(blocks)).first->second;
}

// ---- Machine and command line ----------------------------------------------------

MachineConfig machineFor(std::uint8_t b) {
  constexpr Adapter Adapters[] = {Adapter::Vga, Adapter::Ega, Adapter::Cga, Adapter::Mono};
  constexpr int Rows[] = {25, 43, 50, 30};
  constexpr std::uint8_t StartModes[] = {3, 3, 2, 6};
  MachineConfig m;
  m.adapter = Adapters[b & 3];
  m.rows = m.adapter == Adapter::Vga || m.adapter == Adapter::Ega ? Rows[(b >> 2) & 3] : 25;
  m.startMode = m.adapter == Adapter::Mono ? 7 : StartModes[(b >> 4) & 3];
  return m;
}

std::vector<std::string> argumentsFor(std::uint8_t b) {
  static const char* const Colours[] = {"0",  "7",  "18",  "19",      "-1",  "abc", "$0C",
                                        "1x", "+3", " 12", "0000018", "256", ""};
  if (b < 0x80) return {};
  if (b < 0x90) return {"5", "6"};
  return {Colours[b % (sizeof Colours / sizeof Colours[0])]};
}

void adjustHeader(BookHeader& h, const void* config) {
  setOptions(h, static_cast<const std::uint8_t*>(config));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzReaderSetUp(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t config[6] = {};
  std::memcpy(config, data, std::min<std::size_t>(size, 6));
  std::vector<ScriptStep> steps;
  for (std::size_t i = 6; i < size; ++i)
    steps.push_back({keyOfByte(data[i]), (data[i] & 0x80) != 0 && !steps.empty(), false});
  const bool delivered = deliveredBook(config[0]) != nullptr;
  fuzzReaderRun(blocksFor(config), delivered ? nullptr : adjustHeader, config,
                machineFor(config[3]), argumentsFor(config[4]), std::move(steps));
  return 0;
}
