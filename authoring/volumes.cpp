// Fitting a book into volumes. A book is cut into units: the lead-in and each section
// (its mark line to the next mark line). Volumes are filled with whole units in order;
// a unit that no empty volume can hold is cut at a paragraph (before an empty line)
// and continued in the next volume, a section under its heading with "(continued)",
// the lead-in as it is. Every volume but the last ends with a line naming the next.
// The fewest volumes come from filling each to the limit; the sizes are then
// balanced by the smallest byte limit that still gives that many.
#include "authoring/volumes.h"

#include <algorithm>

#include "authoring/cp437_map.h"
#include "authoring/line_encoder.h"
#include "book/book_header.h"
#include "book/text_block.h"

namespace {

constexpr const char* Continued = " (continued)";

// The most volumes one book is written as: a long novel is some ten, and each volume is
// a whole reader program on the disk (about a megabyte), written in a few milliseconds.
constexpr std::size_t MaxVolumes = 200;

struct Unit {
  std::size_t first = 0, end = 0; // book lines [first, end)
  int section = -1;               // -1: the lead-in
};

struct Piece {
  std::size_t first = 0, end = 0;
  int section = -1;
  bool continued = false; // a section's rest: opens with a mark line and "(continued)" heading
};

// What the line naming the next volume costs at most: its text, stored, with the empty
// line before it.
constexpr std::size_t GoesOnLines = 2;
constexpr std::size_t GoesOnBytes = 64;

struct Usage {
  std::size_t bytes = 0, lines = 0, sections = 0;
};

struct Layout {
  const SourceBook& book;
  std::vector<std::size_t> bytesBefore; // stored bytes of lines [0, k), line ends included
  std::vector<Unit> units;
  std::vector<std::string> continuedHeadings; // stored, one per section

  explicit Layout(const SourceBook& b) : book(b) {
    const std::vector<std::string>& lines = book.spec.lines;
    bytesBefore.assign(lines.size() + 1, 0);
    for (std::size_t k = 0; k < lines.size(); ++k)
      bytesBefore[k + 1] = bytesBefore[k] + lines[k].size() + 1;
    const std::size_t sections = book.headingLines.size();
    const std::size_t firstMark = sections > 0 ? book.headingLines[0] - 1 : lines.size();
    if (firstMark > 0) units.push_back({0, firstMark, -1});
    for (std::size_t s = 0; s < sections; ++s) {
      const std::size_t end = s + 1 < sections ? book.headingLines[s + 1] - 1 : lines.size();
      units.push_back({book.headingLines[s] - 1, end, static_cast<int>(s)});
      std::string heading = book.text[book.headingLines[s]];
      const std::size_t close = heading.empty() ? 0 : heading.size() - 1; // before bold off
      if (heading.size() + std::string(Continued).size() <= 255) heading.insert(close, Continued);
      continuedHeadings.push_back(storeLine(heading));
    }
  }

  std::size_t bytes(std::size_t first, std::size_t end) const {
    return bytesBefore[end] - bytesBefore[first];
  }
  Usage cost(const Piece& p) const {
    Usage u{bytes(p.first, p.end), p.end - p.first, p.section >= 0 ? 1u : 0u};
    if (p.continued && p.section >= 0) {
      const std::size_t mark = book.headingLines[static_cast<std::size_t>(p.section)] - 1;
      u.bytes += book.spec.lines[mark].size() + 1 +
                 continuedHeadings[static_cast<std::size_t>(p.section)].size() + 1;
      u.lines += 2;
    }
    return u;
  }
};

struct Packer {
  const Layout& layout;
  std::size_t byteLimit;
  std::size_t lineLimit;
  std::vector<std::vector<Piece>> volumes{1};
  Usage used;

  bool fits(const Usage& more) const {
    return used.bytes + more.bytes <= byteLimit && used.lines + more.lines <= lineLimit &&
           used.sections + more.sections <= MaxMenuItems;
  }
  void add(const Piece& p) {
    const Usage u = layout.cost(p);
    used.bytes += u.bytes;
    used.lines += u.lines;
    used.sections += u.sections;
    volumes.back().push_back(p);
  }
  void newVolume() {
    volumes.emplace_back();
    used = Usage{};
  }

  // The longest piece from start that fits in what is left of this volume: ending
  // before an empty line if it can, else anywhere; 0 when nothing fits.
  std::size_t pieceEnd(const Unit& u, std::size_t start, bool continued) const {
    const std::vector<std::string>& text = layout.book.text;
    // A section's first piece keeps its heading and at least one line after it.
    const std::size_t least =
        !continued && u.section >= 0
            ? layout.book.headingLines[static_cast<std::size_t>(u.section)] + 2
            : start + 1;
    std::size_t atParagraph = 0, atLine = 0;
    for (std::size_t e = least; e <= u.end; ++e) {
      if (!fits(layout.cost({start, e, u.section, continued}))) break;
      atLine = e;
      if (e == u.end || text[e].empty()) atParagraph = e;
    }
    return atParagraph > 0 ? atParagraph : atLine;
  }

  void pack() {
    for (const Unit& u : layout.units) {
      const Piece whole{u.first, u.end, u.section, false};
      const Usage need = layout.cost(whole);
      if (fits(need)) {
        add(whole);
        continue;
      }
      const bool fitsAlone = need.bytes <= byteLimit && need.lines <= lineLimit;
      if (fitsAlone && !volumes.back().empty()) {
        newVolume();
        add(whole);
        continue;
      }
      // Longer than a volume: as much as fits here, the rest in the next volumes.
      std::size_t start = u.first;
      bool continued = false;
      while (start < u.end) {
        std::size_t end = pieceEnd(u, start, continued);
        if (end == 0 && !volumes.back().empty()) {
          newVolume();
          continue;
        }
        if (end == 0) end = std::min(u.end, std::max(start + 1, u.first + 2)); // too small a limit
        add({start, end, u.section, continued});
        start = end;
        continued = true;
        if (start < u.end) newVolume();
      }
    }
  }
};

// Volumes of at most byteLimit bytes; with room, when the book needs more than one, for
// the line that names the next volume.
std::vector<std::vector<Piece>> packed(const Layout& layout, std::size_t byteLimit) {
  Packer one{layout, byteLimit, MaxLines, std::vector<std::vector<Piece>>(1), {}};
  one.pack();
  if (one.volumes.size() == 1) return one.volumes;
  Packer p{layout,
           byteLimit - GoesOnBytes,
           MaxLines - GoesOnLines,
           std::vector<std::vector<Piece>>(1),
           {}};
  p.pack();
  return p.volumes;
}

// The last line of a volume: where the book goes on, by the next volume's file name
// when it is plain ASCII that the book's width holds, else by its number.
std::string goesOnLine(const std::string& nextFile, std::size_t next, unsigned width) {
  const std::string named = "Continued in " + nextFile;
  const bool plain =
      std::all_of(named.begin(), named.end(), [](char c) { return c >= ' ' && c < '~'; });
  if (plain && named.size() <= width) return named;
  return "Continued in volume " + std::to_string(next);
}

// The title with ", vol. 2" within the 30 characters, the title cut at a blank where it
// must be shortened.
std::string volumeTitle(const std::string& title, std::size_t k) {
  const std::string suffix = ", vol. " + std::to_string(k);
  constexpr std::size_t Room = 30;
  if (title.size() + suffix.size() <= Room) return title + suffix;
  std::string cut = title.substr(0, Room - suffix.size());
  const std::size_t blank = cut.rfind(' ');
  if (blank != std::string::npos && blank >= cut.size() / 2) cut.resize(blank);
  while (!cut.empty() && (cut.back() == ' ' || cut.back() == ',' || cut.back() == ':'))
    cut.pop_back();
  return cut + suffix;
}

std::string quoted(const std::string& menuItem) {
  return "\"" + pcToUtf8(menuItem) + "\"";
}

} // namespace

bool fitsOneVolume(const SourceBook& book, SourceError& fault) {
  const Layout layout(book);
  const std::size_t bytes = layout.bytesBefore.back(), lines = book.spec.lines.size(),
                    sections = book.spec.sections.size();
  if (bytes <= TextBlockSize && lines <= MaxLines && sections <= MaxMenuItems) return true;

  // The units that fit whole, in order; then the place where the book stops fitting.
  std::size_t fit = 0;
  Usage used;
  for (; fit < layout.units.size(); ++fit) {
    const Usage u = layout.cost(
        {layout.units[fit].first, layout.units[fit].end, layout.units[fit].section, false});
    if (used.bytes + u.bytes > TextBlockSize || used.lines + u.lines > MaxLines ||
        used.sections + u.sections > MaxMenuItems)
      break;
    used.bytes += u.bytes;
    used.lines += u.lines;
    used.sections += u.sections;
  }
  const Unit& stop = layout.units[fit];
  std::size_t at =
      stop.section >= 0 ? book.headingLines[static_cast<std::size_t>(stop.section)] : stop.first;
  if (fit == 0) { // not even the first unit fits: the first line that does not
    at = 0;
    while (at < lines && layout.bytesBefore[at + 1] <= TextBlockSize && at < MaxLines) ++at;
  }
  std::string message = "the book does not fit in one volume: it needs " + std::to_string(bytes) +
                        " bytes of text and " + std::to_string(lines) + " lines";
  if (sections > MaxMenuItems) message += " in " + std::to_string(sections) + " sections";
  message += ", and one holds " + std::to_string(TextBlockSize) + " bytes and " +
             std::to_string(MaxLines) + " lines";
  if (sections > MaxMenuItems) message += " in " + std::to_string(MaxMenuItems) + " sections";
  const Unit& last = layout.units[fit > 0 ? fit - 1 : 0];
  if (fit > 0 && last.section >= 0)
    message += "; the sections up to " +
               quoted(book.spec.sections[static_cast<std::size_t>(last.section)].menuItem) +
               " fit, and from here on the text does not";
  else if (fit > 0)
    message += "; only the text before the first section fits, and from here on the rest does not";
  else
    message += "; from here on, book line " + std::to_string(at + 1) + ", it no longer fits";
  message += "; build it with --volumes to make several books";
  fault.line = at < book.sourceLines.size() ? book.sourceLines[at] : 1;
  fault.column = 0;
  fault.message = message;
  return false;
}

bool splitIntoVolumes(const SourceBook& book, const std::string& out,
                      std::vector<BookSpec>& volumes, std::string& why) {
  volumes.clear();
  const Layout layout(book);
  auto plan = packed(layout, TextBlockSize);
  const std::size_t count = plan.size();
  if (count > MaxVolumes) {
    why = "the book needs " + std::to_string(count) + " volumes, and octavo writes at most " +
          std::to_string(MaxVolumes) + " (each holds " + std::to_string(TextBlockSize) +
          " bytes, " + std::to_string(MaxLines) + " lines and " + std::to_string(MaxMenuItems) +
          " sections): make it several books, or join its sections";
    return false;
  }
  // Balance: the smallest byte limit that still needs no more volumes.
  std::size_t low = layout.bytesBefore.back() / count, high = TextBlockSize;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (packed(layout, mid).size() <= count)
      high = mid;
    else
      low = mid + 1;
  }
  plan = packed(layout, high);

  const std::size_t infoLines = book.spec.infoLines.size();
  if (count > 1 && infoLines >= MaxInfoLines) {
    why = "the Info box has " + std::to_string(infoLines) +
          " lines, and a book in volumes needs one of the " + std::to_string(MaxInfoLines) +
          " for \"Volume 1 of " + std::to_string(count) + "\": leave one out";
    return false;
  }
  // Each volume's spec starts as the book's without its lines and sections (copied
  // and cleared, they would keep the whole book's room in every volume).
  BookSpec options = book.spec;
  options.lines = {};
  options.sections = {};
  for (std::size_t v = 0; v < plan.size(); ++v) {
    BookSpec spec = options;
    if (plan.size() > 1) {
      spec.title = volumeTitle(book.spec.title, v + 1);
      if (!spec.infoLines.empty() && !spec.infoLines.back().empty() &&
          spec.infoLines.size() + 2 <= MaxInfoLines)
        spec.infoLines.push_back("");
      spec.infoLines.push_back("Volume " + std::to_string(v + 1) + " of " +
                               std::to_string(plan.size()));
    }
    const auto addSection = [&](const std::string& item) {
      spec.sections.push_back({item, static_cast<std::uint16_t>(spec.lines.size() + 1)});
    };
    for (const Piece& p : plan[v]) {
      const std::size_t s = static_cast<std::size_t>(p.section);
      if (p.continued && p.section >= 0) {
        spec.lines.push_back(book.spec.lines[book.headingLines[s] - 1]); // its mark line
        const std::string& item = book.spec.sections[s].menuItem;
        addSection(item.size() + std::string(Continued).size() <= 40 ? item + Continued : item);
        spec.lines.push_back(layout.continuedHeadings[s]);
      }
      for (std::size_t k = p.first; k < p.end; ++k) {
        if (p.section >= 0 && !p.continued && k == book.headingLines[s])
          addSection(book.spec.sections[s].menuItem);
        spec.lines.push_back(book.spec.lines[k]);
      }
    }
    if (v + 1 < plan.size()) {
      const std::string next = volumeFileName(out, v + 2);
      spec.lines.push_back("");
      spec.lines.push_back(
          storeLine(goesOnLine(next.substr(next.rfind('/') + 1), v + 2, book.width)));
    }
    volumes.push_back(std::move(spec));
  }
  return true;
}

std::string volumeFileName(const std::string& out, std::size_t k) {
  const std::string number = "-" + std::to_string(k);
  // A web book's and a Windows book's ending stays at the end.
  for (const std::string_view kept : {".html", ".exe"})
    if (out.size() > kept.size() && out.ends_with(kept))
      return out.substr(0, out.size() - kept.size()) + number + std::string(kept);
  return out + number;
}
