// The terminal's key decoder: what xterm, tmux, screen and the Linux console send
// for each key the reader uses, and reads split, joined, cut short or unknown; the
// mouse reports and bracketed pastes of the modes the terminal host switches on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/key_decoder.h"

namespace {

struct Case {
  const char* terminal;
  const char* bytes;
  std::uint8_t character;
  std::uint8_t scan;
};

// What each terminal sends (its key sequences, as its terminfo entry and its manual
// give them) and the PC key that must arrive.
// clang-format off
const Case Cases[] = {
    // Keys every terminal sends alike.
    {"any", "\r", 13, 28},        {"any", "\x7f", 8, 14},      {"any", "\b", 8, 14},
    {"any", "\t", 9, 15},         {"any", "a", 'a', 30},       {"any", "Q", 'Q', 16},
    {"any", " ", ' ', 57},        {"any", "~", '~', 41},       {"any", "5", '5', 6},
    {"any", "\x01", 1, 30},       {"any", "\x1b" "c", 0, 46},  {"any", "\x1b" "C", 0, 46},
    {"any", "\x1b" "x", 0, 45},   {"any", "\x1b" "1", 0, 120}, {"any", "\x1b" "0", 0, 129},
    {"linux", "\x1b\t", 0, 15}, // the Linux console's Shift-Tab
    {"any", "\xc3\xa9", 130, 0},  // é typed as UTF-8 is CP437 82h
    // xterm (xterm-256color), cursor keys in normal and application mode.
    {"xterm", "\x1b[A", 0, 72},      {"xterm", "\x1bOA", 0, 72},     {"xterm", "\x1b[B", 0, 80},
    {"xterm", "\x1b[C", 0, 77},      {"xterm", "\x1bOD", 0, 75},     {"xterm", "\x1b[H", 0, 71},
    {"xterm", "\x1bOH", 0, 71},      {"xterm", "\x1b[F", 0, 79},     {"xterm", "\x1bOF", 0, 79},
    {"xterm", "\x1b[5~", 0, 73},     {"xterm", "\x1b[6~", 0, 81},    {"xterm", "\x1b[2~", 0, 82},
    {"xterm", "\x1b[3~", 0, 83},     {"xterm", "\x1b[Z", 0, 15},
    {"xterm", "\x1b[5;5~", 0, 132},  {"xterm", "\x1b[6;5~", 0, 118}, {"xterm", "\x1b[1;5H", 0, 119},
    {"xterm", "\x1b[1;5F", 0, 117},  {"xterm", "\x1b[1;5D", 0, 115}, {"xterm", "\x1b[1;5C", 0, 116},
    {"xterm", "\x1b[1;5A", 0, 141},  {"xterm", "\x1b[1;3B", 0, 160}, {"xterm", "\x1b[1;2A", 0, 72},
    {"xterm", "\x1b[5;3~", 0, 153},  {"xterm", "\x1b[3;5~", 0, 147},
    {"xterm", "\x1bOP", 0, 59},      {"xterm", "\x1bOQ", 0, 60},     {"xterm", "\x1bOR", 0, 61},
    {"xterm", "\x1bOS", 0, 62},      {"xterm", "\x1b[15~", 0, 63},   {"xterm", "\x1b[17~", 0, 64},
    {"xterm", "\x1b[18~", 0, 65},    {"xterm", "\x1b[19~", 0, 66},   {"xterm", "\x1b[20~", 0, 67},
    {"xterm", "\x1b[21~", 0, 68},    {"xterm", "\x1b[23~", 0, 133},  {"xterm", "\x1b[24~", 0, 134},
    {"xterm", "\x1b[1;2R", 0, 86},   {"xterm", "\x1b[1;2P", 0, 84},  {"xterm", "\x1b[21;2~", 0, 93},
    {"xterm", "\x1b[21;5~", 0, 103}, {"xterm", "\x1b[1;5P", 0, 94},
    {"xterm", "\x1b[1;3P", 0, 104},  {"xterm", "\x1b[1;3Q", 0, 105}, {"xterm", "\x1b[1;3S", 0, 107},
    {"xterm", "\x1b[17;3~", 0, 109}, {"xterm", "\x1b[19;3~", 0, 111},{"xterm", "\x1b[20;3~", 0, 112},
    {"xterm", "\x1b[21;3~", 0, 113}, {"xterm", "\x1b[24;3~", 0, 140},{"xterm", "\x1b[23;2~", 0, 135},
    {"xterm", "\x1b[1;9P", 0, 104},  // Meta taken as Alt
    {"xterm", "\x1b[27;3;99~", 0, 46}, // modifyOtherKeys: Alt-c
    {"xterm", "\x1b[99;3u", 0, 46},    // CSI u: Alt-c
    {"xterm", "\x1b[27u", 27, 1},      {"xterm", "\x1b[9;2u", 0, 15},
    {"xterm", "\x1bOM", 13, 28},       {"xterm", "\x1bOk", '+', 13},
    // tmux (tmux-256color).
    {"tmux", "\x1b[1~", 0, 71},      {"tmux", "\x1b[4~", 0, 79},     {"tmux", "\x1bOA", 0, 72},
    {"tmux", "\x1b[5;5~", 0, 132},   {"tmux", "\x1b[6;5~", 0, 118},  {"tmux", "\x1b[1;3P", 0, 104},
    {"tmux", "\x1b[1;3Q", 0, 105},   {"tmux", "\x1b[21;5~", 0, 103}, {"tmux", "\x1b[1;2R", 0, 86},
    {"tmux", "\x1b[Z", 0, 15},       {"tmux", "\x1b" "c", 0, 46},
    // screen (screen-256color).
    {"screen", "\x1b[1~", 0, 71},    {"screen", "\x1b[4~", 0, 79},   {"screen", "\x1bOP", 0, 59},
    {"screen", "\x1b[15~", 0, 63},   {"screen", "\x1b[5~", 0, 73},   {"screen", "\x1b[6~", 0, 81},
    // The Linux console.
    {"linux", "\x1b[[A", 0, 59},     {"linux", "\x1b[[B", 0, 60},    {"linux", "\x1b[[E", 0, 63},
    {"linux", "\x1b[1~", 0, 71},     {"linux", "\x1b[4~", 0, 79},    {"linux", "\x1b[2~", 0, 82},
    {"linux", "\x1b[25~", 0, 86},    {"linux", "\x1b[34~", 0, 93},   {"linux", "\x1b[A", 0, 72},
    // rxvt.
    {"rxvt", "\x1b[7~", 0, 71},      {"rxvt", "\x1b[8~", 0, 79},     {"rxvt", "\x1b[5^", 0, 132},
    {"rxvt", "\x1b[6^", 0, 118},     {"rxvt", "\x1bOd", 0, 115},     {"rxvt", "\x1b[25~", 0, 86},
    {"rxvt", "\x1b\x1b[A", 0, 152},
};
// clang-format on

std::vector<DecodedKey> decodeAll(const std::vector<std::string>& reads, bool timeOut = true) {
  KeyDecoder d;
  std::vector<DecodedKey> keys;
  for (const auto& r : reads) decodeKeys(d, r, keys);
  if (timeOut && decoderPending(d)) decoderTimeout(d, keys);
  return keys;
}

std::string show(const std::vector<DecodedKey>& keys) {
  static const char* const Actions[] = {"Press", "WheelUp", "WheelDown"};
  std::string s;
  for (const auto& k : keys) {
    if (k.kind == DecodedKey::Kind::Paste)
      s += "Paste[" + k.paste + "] ";
    else if (k.kind == DecodedKey::Kind::Mouse)
      s += std::string(Actions[static_cast<int>(k.mouse.action)]) + "@" +
           std::to_string(k.mouse.column) + "," + std::to_string(k.mouse.row) + " ";
    else
      s += k.isBreak ? "Break "
                     : std::to_string(k.key.character) + "/" + std::to_string(k.key.scan) + " ";
  }
  return s;
}

TEST(KeyDecoder, EachTerminalsSequencesGiveThePcKey) {
  for (const Case& c : Cases) {
    // Whole, and then byte by byte, as if every byte came in its own read.
    std::vector<std::string> bytewise;
    for (const char* p = c.bytes; *p; ++p) bytewise.emplace_back(1, *p);
    for (const auto& reads : {std::vector<std::string>{c.bytes}, bytewise}) {
      KeyDecoder d;
      std::vector<DecodedKey> keys;
      for (const auto& r : reads) decodeKeys(d, r, keys);
      ASSERT_EQ(keys.size(), 1u) << c.terminal << " " << testing::PrintToString(c.bytes) << ": "
                                 << show(keys);
      EXPECT_EQ(keys[0].key.character, c.character)
          << c.terminal << " " << testing::PrintToString(c.bytes);
      EXPECT_EQ(keys[0].key.scan, c.scan) << c.terminal << " " << testing::PrintToString(c.bytes);
      EXPECT_FALSE(decoderPending(d)) << "a complete key leaves nothing waiting";
    }
  }
}

TEST(KeyDecoder, KeysRunTogetherAndCutAnywhereStillDecodeInOrder) {
  // Many keys of the table in one stream, cut into reads at arbitrary places: the same
  // keys in the same order. (A lone Esc is left out: only its time-out tells it apart.)
  std::vector<const Case*> usable;
  for (const Case& c : Cases)
    if (std::string(c.bytes) != "\x1b") usable.push_back(&c);
  unsigned seed = 7;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 50; ++round) {
    std::string stream;
    std::vector<const Case*> sent;
    for (int k = 0; k < 20; ++k) {
      sent.push_back(usable[next(static_cast<unsigned>(usable.size()))]);
      stream += sent.back()->bytes;
    }
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < stream.size();) {
      const std::size_t n = 1 + next(7);
      reads.push_back(stream.substr(at, n));
      at += n;
    }
    const std::vector<DecodedKey> keys = decodeAll(reads, false);
    ASSERT_EQ(keys.size(), sent.size()) << testing::PrintToString(stream);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].key.character, sent[i]->character)
          << testing::PrintToString(sent[i]->bytes);
      EXPECT_EQ(keys[i].key.scan, sent[i]->scan) << testing::PrintToString(sent[i]->bytes);
    }
  }
}

TEST(KeyDecoder, LoneEscIsTheEscKeyOnlyAfterTheTimeOut) {
  KeyDecoder d;
  std::vector<DecodedKey> keys;
  decodeKeys(d, "\x1b", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoderPending(d));
  decoderTimeout(d, keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key.character, 27);
  EXPECT_EQ(keys[0].key.scan, 1);
  EXPECT_FALSE(decoderPending(d));

  // Esc pressed twice quickly is two Escs; Esc then N after the time-out is Esc, N.
  EXPECT_EQ(show(decodeAll({"\x1b\x1b"})), "27/1 27/1 ");
  KeyDecoder e;
  keys.clear();
  decodeKeys(e, "\x1b", keys);
  decoderTimeout(e, keys);
  decodeKeys(e, "N", keys);
  EXPECT_EQ(show(keys), "27/1 78/49 ");
}

TEST(KeyDecoder, SeveralKeysInOneReadAndKeysSplitAcrossReads) {
  EXPECT_EQ(show(decodeAll({"q\x1b[6~\x1b[A\r"})), "113/16 0/81 0/72 13/28 ");
  EXPECT_EQ(show(decodeAll({"\x1b[5", ";5", "~x"})), "0/132 120/45 ");
  EXPECT_EQ(show(decodeAll({"\x1b", "O", "P"})), "0/59 ");
  EXPECT_EQ(show(decodeAll({"\xc3", "\xa9"})), "130/0 ");
  // Nothing is given out before the sequence is complete.
  KeyDecoder d;
  std::vector<DecodedKey> keys;
  decodeKeys(d, "\x1b[1;", keys);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(decoderPending(d));
}

TEST(KeyDecoder, UnknownOrBrokenSequencesAreDroppedWhole) {
  // Unknown finals, private parameters, intermediates, focus reports, an unknown
  // number: nothing typed, and the key after them still arrives.
  for (const char* junk :
       {"\x1b[99~", "\x1b[?1;2c", "\x1b[2 q", "\x1b[I", "\x1b[O", "\x1b[E", "\x1bOE", "\x1b[201~",
        "\x1b[[Z", "\x1b[<0;12;5m", "\x1b[M#!!"}) { // mouse releases, SGR and old
    EXPECT_EQ(show(decodeAll({std::string(junk) + "x"})), "120/45 ")
        << testing::PrintToString(junk);
  }
  // A sequence cut short by the time-out is dropped, not typed as letters.
  EXPECT_EQ(show(decodeAll({"\x1b[1;5"})), "");
  // A sequence broken off by a new one: the first is dropped, the second decoded.
  EXPECT_EQ(show(decodeAll({"\x1b[1;\x1b[B"})), "0/80 ");
  // Text that is not UTF-8, or a character without a CP437 code, is dropped.
  EXPECT_EQ(show(decodeAll({"\xff"
                            "a\xe2\x82\xac"
                            "b"})),
            "97/30 98/48 ");
}

TEST(KeyDecoder, AnEndlessSequenceIsNotHeldBackForever) {
  // Digits after ESC [ or ESC O that never reach a final byte: past the longest real
  // sequence the decoder stops waiting, so a flood of them is not kept in memory.
  for (const char* start : {"\x1b[", "\x1bO"}) {
    KeyDecoder d;
    std::vector<DecodedKey> keys;
    decodeKeys(d, start, keys);
    for (int k = 0; k < 1000; ++k) decodeKeys(d, "9", keys);
    EXPECT_LE(d.pending.size(), 64u) << testing::PrintToString(start);
  }
}

TEST(KeyDecoder, CtrlCIsABreakAndEscPrefixedLettersAreAlt) {
  EXPECT_EQ(show(decodeAll({"\x03"})), "Break ");
  EXPECT_EQ(show(decodeAll({"\x1b"
                            "f\x1bq"})),
            "0/33 0/16 ");
  // After the time-out Esc and '[' alone were Alt-[, not the start of a sequence.
  EXPECT_EQ(show(decodeAll({"\x1b["})), "0/26 ");
}

// Mouse reports as xterm sends them with modes 1000 and 1006 (SGR), or 1000 alone (the
// old encoding, each number 32 more in one byte): the left button's press and the
// wheel are kept, with their cell; releases, motions, other buttons and the wheel
// sideways are dropped whole, and the key after them still arrives.
TEST(KeyDecoder, MouseReportsGiveTheLeftButtonsPressAndTheWheel) {
  const struct {
    const char* bytes;
    const char* shown;
  } cases[] = {
      {"\x1b[<0;12;5M", "Press@12,5 "},
      {"\x1b[<0;80;25Mx", "Press@80,25 120/45 "},
      {"\x1b[<64;3;4M", "WheelUp@3,4 "},
      {"\x1b[<65;3;4M", "WheelDown@3,4 "},
      {"\x1b[<69;3;4M", "WheelDown@3,4 "}, // with Shift
      {"\x1b[<16;7;8M", "Press@7,8 "},     // with Ctrl
      {"\x1b[<0;12;5m", ""},               // released
      {"\x1b[<2;12;5M", ""},               // the right button
      {"\x1b[<1;12;5M", ""},               // the middle button
      {"\x1b[<32;12;5M", ""},              // dragged
      {"\x1b[<66;12;5M", ""},              // the wheel sideways
      {"\x1b[<0;0;5M", ""},                // no such cell
      {"\x1b[<0;12M", ""},                 // a number missing
      {"\x1b[M !&", "Press@1,6 "},         // old: button 0, column 1, row 6
      {"\x1b[M`+%", "WheelUp@11,5 "},
      {"\x1b[Ma+%", "WheelDown@11,5 "},
      {"\x1b[M#+%q", "113/16 "}, // old: released
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(decodeAll({c.bytes})), c.shown) << testing::PrintToString(c.bytes);
    std::vector<std::string> bytewise;
    for (const char* p = c.bytes; *p; ++p) bytewise.emplace_back(1, *p);
    EXPECT_EQ(show(decodeAll(bytewise)), c.shown)
        << "byte by byte: " << testing::PrintToString(c.bytes);
  }
}

// A bracketed paste (CSI 200 ~ text CSI 201 ~) is one paste, never keys: its first line
// with text, as CP437, tabs as blanks, control characters and characters CP437 lacks
// left out. What follows the paste is keys again.
TEST(KeyDecoder, BracketedPasteIsOneTextNotKeys) {
  const struct {
    const char* name;
    std::vector<std::string> reads;
    const char* shown;
  } cases[] = {
      {"Whole", {"\x1b[200~report.txt\x1b[201~"}, "Paste[report.txt] "},
      {"KeysAround", {"f\x1b[200~q\x1b[6~Q\x1b[201~\r"}, "102/33 Paste[q[6~Q] 13/28 "},
      {"FirstLineOnly", {"\x1b[200~\r\nfirst line\r\nsecond\x1b[201~"}, "Paste[first line] "},
      {"TabsAsBlanksControlsLeftOut",
       {"\x1b[200~a\tb\x03"
        "c\x7f\x1b[201~x"},
       "Paste[a bc] 120/45 "},
      {"Utf8ToCp437", {"\x1b[200~caf\xc3\xa9 \xe2\x82\xac\x1b[201~"}, "Paste[caf\x82 ] "},
      {"SplitAnywhere", {"\x1b[2", "00~ab", "c\x1b", "[20", "1~", "d"}, "Paste[abc] 100/32 "},
      {"EndLookalikeIsText", {"\x1b[200~a\x1b[20x\x1b[201~"}, "Paste[a[20x] "},
      {"EmptyGivesNothing", {"\x1b[200~\x1b[201~q"}, "113/16 "},
      {"EndNeverComes", {"\x1b[200~abc"}, "Paste[abc] "}, // ended by the time-out
  };
  for (const auto& c : cases) EXPECT_EQ(show(decodeAll(c.reads)), c.shown) << c.name;
}

// However long a paste, the decoder keeps what the longest prompt can take, and gives
// out at most PasteLimit characters.
TEST(KeyDecoder, AHugePasteIsKeptToItsLimit) {
  KeyDecoder d;
  std::vector<DecodedKey> keys;
  decodeKeys(d, "\x1b[200~", keys);
  EXPECT_TRUE(decoderInPaste(d));
  const std::string block(4096, 'x');
  for (int k = 0; k < 1000; ++k) decodeKeys(d, block, keys); // 4 MB
  EXPECT_LE(d.pasteBytes.size(), PasteLimit * 4);
  EXPECT_TRUE(d.pending.empty());
  decodeKeys(d, "\x1b[201~y", keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].paste, std::string(PasteLimit, 'x'));
  EXPECT_EQ(show({keys[1]}), "121/21 ");
  EXPECT_FALSE(decoderPending(d));
}

TEST(KeyDecoder, TextInAOneByteCharacterSetIsLatin1) {
  KeyDecoder d;
  d.utf8 = false;
  std::vector<DecodedKey> keys;
  decodeKeys(d, "\xe9", keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key.character, 130);
  decodeKeys(d, "\x1b[200~caf\xe9\x1b[201~", keys);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[1].paste, "caf\x82");
}

} // namespace

// Every key the terminfo entries of these terminals list decodes to its PC key: the
// decoder understands what the terminals really send, in both cursor-key modes.
#include "host/terminfo.h"

namespace {

struct CapKey {
  const char* cap;
  std::uint8_t scan; // extended keys; the character codes are given below
};
// The editing and cursor keys, plain, with Shift (kUP, ...: the same key on the PC),
// with Alt (3 and 4), with Ctrl (5, 6) and with Ctrl and Alt (7: Alt).
struct ModifiedKey {
  const char* plainCap;
  const char* shiftCap;
  std::uint8_t plain, alt, ctrl;
};
// clang-format off
const ModifiedKey EditingKeys[] = {
    {"kcuu1", "kUP",  72, 152, 141}, {"kcud1", "kDN",  80, 160, 145},
    {"kcub1", "kLFT", 75, 155, 115}, {"kcuf1", "kRIT", 77, 157, 116},
    {"khome", "kHOM", 71, 151, 119}, {"kend",  "kEND", 79, 159, 117},
    {"kpp",   "kPRV", 73, 153, 132}, {"knp",   "kNXT", 81, 161, 118},
    {"kich1", "kIC",  82, 162, 146}, {"kdch1", "kDC",  83, 163, 147},
};
// clang-format on

// F1 to F12 plain, with Shift, Ctrl and Alt.
std::uint8_t functionKey(int n, int modifier) { // 0 plain, 1 Shift, 2 Ctrl, 3 Alt
  static const std::uint8_t F1[4] = {59, 84, 94, 104}, F11[4] = {133, 135, 137, 139};
  return n <= 10 ? static_cast<std::uint8_t>(F1[modifier] + n - 1)
                 : static_cast<std::uint8_t>(F11[modifier] + n - 11);
}

struct Expectation {
  std::string cap;
  PcKey key;
};

std::vector<Expectation> expectationsFor(const std::string& term) {
  std::vector<Expectation> out;
  for (const auto& k : EditingKeys) {
    out.push_back({k.plainCap, {0, k.plain}});
    out.push_back({k.shiftCap, {0, k.plain}});
    const std::string base = std::string(k.shiftCap);
    out.push_back({base + "3", {0, k.alt}});
    out.push_back({base + "4", {0, k.alt}});
    out.push_back({base + "5", {0, k.ctrl}});
    out.push_back({base + "6", {0, k.ctrl}});
    out.push_back({base + "7", {0, k.alt}});
  }
  out.push_back({"kcbt", {0, 15}});
  out.push_back({"kbs", {8, 14}});
  out.push_back({"kent", {13, 28}});
  for (int n = 1; n <= 12; ++n) out.push_back({"kf" + std::to_string(n), {0, functionKey(n, 0)}});
  if (term == "linux" || term.rfind("rxvt", 0) == 0) {
    // F13 to F20 are Shift-F3 to Shift-F10 (Shift-F1 and F2 send F11 and F12).
    for (int n = 13; n <= 20; ++n)
      out.push_back({"kf" + std::to_string(n), {0, functionKey(n - 10, 1)}});
  } else {
    // xterm's numbering: 12 keys each with Shift, Ctrl, Ctrl-Shift and Alt.
    for (int n = 1; n <= 12; ++n) {
      out.push_back({"kf" + std::to_string(n + 12), {0, functionKey(n, 1)}});
      out.push_back({"kf" + std::to_string(n + 24), {0, functionKey(n, 2)}});
      out.push_back({"kf" + std::to_string(n + 36), {0, functionKey(n, 2)}});
      out.push_back({"kf" + std::to_string(n + 48), {0, functionKey(n, 3)}});
    }
  }
  return out;
}

TEST(KeyDecoder, EveryKeyInTheTerminfoEntriesDecodes) {
  int checked = 0;
  for (const std::string term :
       {"xterm-256color", "tmux-256color", "screen-256color", "linux", "rxvt-unicode-256color"}) {
    if (!terminfoLoad(term.c_str(), 1)) {
      ADD_FAILURE() << "no terminfo entry for " << term;
      continue;
    }
    for (const Expectation& e : expectationsFor(term)) {
      const std::string bytes = terminfoString(e.cap.c_str());
      if (bytes.empty()) continue; // this terminal does not list the key
      ++checked;
      KeyDecoder d;
      std::vector<DecodedKey> keys;
      decodeKeys(d, bytes, keys);
      ASSERT_EQ(keys.size(), 1u) << term << " " << e.cap << " " << testing::PrintToString(bytes);
      EXPECT_EQ(keys[0].key.character, e.key.character) << term << " " << e.cap;
      EXPECT_EQ(keys[0].key.scan, e.key.scan)
          << term << " " << e.cap << " " << testing::PrintToString(bytes);
    }
  }
  EXPECT_GT(checked, 0) << "the entries list keys";
}

} // namespace
