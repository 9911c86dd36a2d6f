// octavo: the authoring tool. Turns a book source into the two book blocks and writes
// them into a copy of the reader program it carries, and takes books apart again.
// Exit codes: 0 done, 1 the book breaks a limit of the format (or standard output
// cannot be written), 2 bad usage (or a file that cannot be read or written).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "authoring/book_check.h"
#include "authoring/book_extract.h"
#include "authoring/book_format_help.h"
#include "authoring/book_source.h"
#include "authoring/embedded_reader.h"
#include "authoring/given_front_matter.h"
#include "authoring/licences.h"
#include "authoring/pandoc_import.h"
#include "authoring/plain_text_source.h"
#include "authoring/tool_files.h"
#include "authoring/volumes.h"
#include "authoring/web_page.h"
#include "book/book_header.h"
#include "book/dictionary.h"
#include "book/text_block.h"

namespace {

// ExitDone must stay 0: the helpers hand back an exit code and their callers write "if (const int
// rc = ...) return rc;", so zero means go on and a nonzero value ends the command with that code.
constexpr int ExitDone = 0;
constexpr int ExitLimit = 1;
constexpr int ExitUsage = 2;
// Same value as ExitLimit, under a name of its own because main sets it for a different reason:
// the command itself succeeded but its output did not get out.
constexpr int ExitStandardOutput = 1; // a failed write to standard output

// Reports and hands the code straight back, so that a caller can write the message and leave in
// one statement, "return fail(ExitUsage, error);". It does not end the process; main still closes
// standard output afterwards.
int fail(int code, const std::string& message) {
  writeMessage("octavo: " + message);
  return code;
}

// octavo's own program file, which no output may replace.
std::string selfPath() {
  std::vector<char> self(4096);
  // readlink puts no terminating zero after the path, so the string is built from the returned
  // count, at most 4095 bytes here. On failure the count is -1 and the result is an empty string,
  // which readerProgram tests for before it looks beside octavo.
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  return n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : std::string();
}

// The reader program the book goes into: the one named on the command line, else the
// one octavo carries for the edition, else one beside octavo (octavo-reader for the
// machine's own, octavo-reader-EDITION with its suffix for another, as a package may
// install them).
bool readerProgram(ToolFiles& files, const std::string& path, const ReaderEdition& edition,
                   std::vector<std::uint8_t>& program, std::string& error) {
  // A reader named by the user settles the matter: if it cannot be read the call fails with that
  // error and does not fall back to the carried one.
  if (!path.empty()) return files.read(path, "the reader program", ProgramLimit, program, error);
  if (edition.size > 0) {
    // The carried image is copied because writeBlocksIntoProgram changes the bytes it is given;
    // with --volumes a fresh copy is made for each volume.
    program.assign(edition.image, edition.image + edition.size);
    return true;
  }
  // The editions are compared by address, not by name, so the caller must pass the entry itself
  // and not a copy of it. A copy of the native edition would be looked for under the longer
  // octavo-reader-EDITION name.
  const bool native = &edition == &nativeReaderEdition();
  const std::string name =
      native ? std::string("octavo-reader")
             : "octavo-reader-" + std::string(edition.name) + std::string(edition.suffix);
  const std::string self = selfPath();
  if (!self.empty()) {
    // Keeps the directory with its slash: for /usr/bin/octavo, rfind gives 8, substr(0, 9) is
    // "/usr/bin/" and the result is /usr/bin/octavo-reader.
    const std::string beside = self.substr(0, self.rfind('/') + 1) + name;
    // F_OK asks merely whether the file exists. One that is there but cannot be read therefore
    // goes to files.read and gets its own error, not the message below that there is none.
    if (access(beside.c_str(), F_OK) == 0)
      return files.read(beside, "the reader program", ProgramLimit, program, error);
  }
  // Names the three ways tried: why the edition is not carried, the file looked for beside octavo,
  // and the option that would name one.
  error = "no " + std::string(edition.name) + " reader program: this octavo carries none (" +
          std::string(edition.missing) + ") and there is no " + name + " beside it (use --reader)";
  return false;
}

// The name of a book for the edition: its suffix added where the name lacks it
// (novel becomes novel.exe for Windows; Novel.EXE stays as it is).
std::string withEditionSuffix(const std::string& out, const ReaderEdition& edition) {
  const std::string suffix(edition.suffix);
  // A name shorter than the suffix cannot end in it, and the test keeps the subtraction on the
  // next line from wrapping below zero. An empty suffix leaves the name as it is.
  if (suffix.empty() || out.size() < suffix.size()) return out + suffix;
  const std::string end = out.substr(out.size() - suffix.size());
  // Only the name's side is lowered, so an edition's suffix has to be in lower case itself. For
  // "Novel.EXE" and ".exe" the end ".EXE" matches letter by letter and the name is returned
  // unchanged; "novel.txt" differs at the "t" and becomes "novel.txt.exe".
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(end[i])) != suffix[i]) return out + suffix;
  return out;
}

// Which systems this octavo writes books for, for --version.
std::string editionListing() {
  std::string text;
  // Taken by reference because the native edition is recognised by its address; a copy made by the
  // loop would not compare equal to it.
  for (const ReaderEdition& e : readerEditions()) {
    text += "  " + std::string(e.name);
    if (&e == &nativeReaderEdition()) text += " (this machine's, the default)";
    text += e.size > 0 ? ": carried" : ": not carried: " + std::string(e.missing);
    text += "\n";
  }
  return "Books for (--for):\n" + text;
}

// How a source is read: its format and, for plain text, its title and headings.
struct SourceReading {
  std::string from; // "markdown", "text" or a format pandoc reads; empty: by the extension
  PlainTextOptions text;
  SourceOptions options; // --strict; oneVolume false for --volumes
};

// The source's format: "markdown", "text", or the pandoc format it is read through.
std::string formatOf(const std::string& path, const SourceReading& how) {
  // The order is the rule: --from wins over the extension, .txt is tried before pandoc's
  // extensions, and what neither knows is read as Markdown. The .txt test heeds case.
  if (!how.from.empty()) return how.from;
  if (path.ends_with(".txt")) return "text";
  const std::string pandoc = pandocFormatOf(path);
  return pandoc.empty() ? "markdown" : pandoc;
}

// The source as the book source reader takes it, with the way back from its places to
// the file's: plain text converted, a document read through pandoc, and --title and
// --info put into the front matter.
struct ReadableSource {
  // The text handed to parseBookSource. It is a copy of its own, so it stays valid after the bytes
  // read from the file are gone, and the places in its faults are turned back by toFile below.
  std::string text;
  PlainTextSource plain;       // for plain text
  SourceWithFrontMatter given; // the given lines' places
  bool plainText = false;
  std::string pandocFormat; // for a document read through pandoc
  SourceError toFile(const SourceError& e) const {
    return plainText ? plain.toText(e) : given.toFile(e);
  }
};

// The source of a document read through pandoc; returns an exit code.
int readDocument(ToolFiles& files, const std::string& path, const std::string& name,
                 const SourceReading& how, const std::string& format, ReadableSource& out) {
  // The bytes go through pandoc into Markdown with metadata, and a front matter built from both is
  // put before it. The resulting places are those of pandoc's Markdown, not of the document, which
  // is why the format is kept for readSource's closing note.
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!(path == "-" ? files.readStandardInput(name, "the document", DocumentLimit, bytes, error)
                    : files.read(path, "the document", DocumentLimit, bytes, error)))
    return fail(ExitUsage, error);
  PandocDocument document;
  std::string why;
  if (!readThroughPandoc(
          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), format,
          document, why))
    return fail(ExitUsage, name + ": " + why);
  for (const std::string& w : document.warnings) writeMessage(name + ": warning: pandoc: " + w);
  // --title takes precedence over the document's own title. The Info lines come from the command
  // line alone, authors and date from the document alone.
  GivenFrontMatter given{how.text.title.empty() ? document.metadata.title : how.text.title,
                         how.text.info, document.metadata.authors, document.metadata.date};
  if (given.title.empty())
    return fail(ExitUsage, name + ": the document has no title; give it with --title \"...\"");
  out.given = withFrontMatter(document.markdown, given, false);
  out.text = out.given.source;
  out.pandocFormat = format;
  return ExitDone;
}

// A source read into a book, with every fault of the source reported; returns an exit
// code. "-" is standard input.
int readSource(ToolFiles& files, const std::string& path, const SourceReading& how,
               SourceBook& book) {
  // "-" is turned into "stdin" for messages, while the format is still worked out from the path as
  // given.
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "stdin" : path;
  const std::string format = formatOf(path, how);
  const PlainTextOptions& t = how.text;
  // Tested before anything is read, so a wrong combination of options does not consume standard
  // input first. The option counts as given when its pattern differs from the default.
  if (format != "text" && t.headingPattern != DefaultHeadingPattern)
    return fail(ExitUsage, name + ": --heading is for plain text (a .txt file, or --from text)");
  ReadableSource readable;
  readable.plainText = format == "text";
  if (format != "text" && format != "markdown") {
    // readDocument has reported its own failure by now, so its code is passed on without a second
    // message.
    if (const int rc = readDocument(files, path, name, how, format, readable)) return rc;
  } else {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!(standardInput
              ? files.readStandardInput(name, "the book source", SourceLimit, bytes, error)
              : files.read(path, "the book source", SourceLimit, bytes, error)))
      return fail(ExitUsage, error);
    const std::string_view source(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (readable.plainText) {
      // --title, --info and --heading all travel in how.text for plain text, so the front-matter
      // cases below concern Markdown alone.
      std::string why;
      if (!plainTextToSource(source, how.text, readable.plain, why))
        return fail(ExitUsage, name + ": " + why);
      readable.text = readable.plain.source;
    } else if (!t.title.empty() || !t.info.empty()) {
      // Either option is enough for this branch, so the check for a front matter below is reached
      // only when neither was given.
      readable.given = withFrontMatter(source, GivenFrontMatter{t.title, t.info, {}, {}}, true);
      readable.text = readable.given.source;
    } else if (!hasFrontMatter(source)) {
      return fail(ExitUsage,
                  name + ": a Markdown book begins with a front-matter block (a line \"---\", "
                         "then \"title: ...\" and the other keys, then \"---\"), or is given "
                         "its title with --title \"...\"");
    } else {
      // The assignment copies. source is a view into bytes, which ends with this block, while
      // readable.text is parsed after it.
      readable.text = source;
    }
  }
  std::vector<SourceError> errors;
  bool placed = false; // a message names a line of pandoc's Markdown
  // Turns a fault's place back into the file's before showing it, and remembers whether any
  // message named a line. A fault without a line leaves placed as it was, so the note about
  // pandoc's Markdown is not added for messages that point nowhere.
  const auto report = [&](const SourceError& e) {
    const SourceError f = readable.toFile(e);
    placed = placed || f.line > 0;
    writeMessage(formatSourceError(name, f));
  };
  const bool read = parseBookSource(readable.text, book, errors, how.options);
  // Warnings are shown for a source that was read, errors for one that was not; the two lists are
  // not mixed.
  for (const SourceError& e : read ? book.warnings : errors) report(e);
  if (placed && !readable.pandocFormat.empty())
    writeMessage(name +
                 ": note: the lines and columns are those of the Markdown pandoc makes of it: " +
                 pandocCommandFor(readable.pandocFormat, name));
  if (!read) return ExitLimit;
  // A heading pattern of the author's own that no line matches would leave the book
  // without its contents, silently.
  if (readable.plainText && t.headingPattern != DefaultHeadingPattern &&
      readable.plain.headings == 0) {
    // Reached after a successful parse, since the text is a valid book even without headings. A
    // default pattern that matches nothing is passed over in silence: a text without chapters is
    // no mistake.
    const std::string unmatched = "--heading " + t.headingPattern +
                                  " matches no line of the text (the whole line must match)";
    // With --strict the warning becomes a refusal with exit code 1, and no output has been taken
    // yet, so nothing is written.
    if (how.options.strict)
      return fail(ExitLimit,
                  name + ": " + unmatched + " (without --strict: a book without sections)");
    writeMessage(name + ": warning: " + unmatched + ": the book has no sections");
  }
  return ExitDone;
}

// Source to blocks, with every fault of the source reported; returns an exit code.
int sourceToBlocks(ToolFiles& files, const std::string& path, const SourceReading& how,
                   BookBlocks& blocks) {
  SourceBook book;
  // readSource has already written the source's faults; buildBlocks can still fail on a book that
  // was read correctly, and that message is written here.
  if (const int rc = readSource(files, path, how, book)) return rc;
  std::string error;
  if (!buildBlocks(book.spec, blocks, error)) return fail(ExitLimit, path + ": " + error);
  return ExitDone;
}

// Shared by link and check, so both see the same blocks for the same files. On success
// blocks.header and blocks.text have exactly the sizes of the format; the sizes are tested here,
// before checkBlocks, and so link's --force does not lift them.
int readBlockFiles(ToolFiles& files, const std::string& header, const std::string& text,
                   BookBlocks& blocks) {
  std::string error;
  // The read limit is larger than either block, so a file somewhat too long is still read whole
  // and the messages below can give its true size.
  if (!files.read(header, "the header block", BlockFileLimit, blocks.header, error) ||
      !files.read(text, "the text block", BlockFileLimit, blocks.text, error))
    return fail(ExitUsage, error);
  // The header must match exactly because nothing pads it, unlike the text. The number in the
  // message is written out by hand and has to follow HeaderBlockSize, as 64512 below has to follow
  // TextBlockSize.
  if (blocks.header.size() != HeaderBlockSize)
    return fail(ExitLimit, header + ": " + std::to_string(blocks.header.size()) +
                               " bytes; a header block is exactly 36946 bytes");
  // Must come before the resize, which would otherwise cut a longer text without a word. A file of
  // 64600 bytes is refused as 88 more than fit; one of 64000 passes and gains 512 blanks.
  if (blocks.text.size() > TextBlockSize)
    return fail(ExitLimit, text + ": " + std::to_string(blocks.text.size()) + " bytes, " +
                               std::to_string(blocks.text.size() - TextBlockSize) +
                               " more than the 64512 of a text block");
  blocks.text.resize(TextBlockSize, ' ');
  return ExitDone;
}

// The reader page a web book goes into: the one named on the command line, else the one
// carried inside octavo.
bool readerPage(ToolFiles& files, const std::string& path, std::string& page, std::string& error) {
  if (!path.empty()) {
    std::vector<std::uint8_t> bytes;
    if (!files.read(path, "the reader page", ProgramLimit, bytes, error)) return false;
    page.assign(bytes.begin(), bytes.end());
    return true;
  }
  // An empty page is the sign that none was built in, and it is turned into an error that names
  // the way out, --reader.
  page = embeddedWebPage();
  if (!page.empty()) return true;
  error = "this octavo was built without the reader page (emscripten was not installed where it "
          "was built), so it cannot make web books; name a reader page with --reader";
  return false;
}

// Takes a web book out, the reader page with the book, as an output of files.
int addWebBook(ToolFiles& files, const BookBlocks& blocks, const std::string& readerPath,
               const std::string& out) {
  std::string reader, page, error;
  if (!readerPage(files, readerPath, reader, error)) return fail(ExitUsage, error);
  // A failure here concerns the reader page, so the message names the page in use, the user's file
  // or the carried one, and not the book.
  if (!makeWebPage(reader, blocks, page, error))
    return fail(ExitUsage,
                (readerPath.empty() ? std::string("the carried page") : readerPath) + ": " + error);
  if (!files.addOutput(out, "the web book", std::vector<std::uint8_t>(page.begin(), page.end()),
                       false, error))
    return fail(ExitUsage, error);
  return ExitDone;
}

// Takes the book out as an output of files: the book executable, the edition's reader
// with the blocks, or with web the web book (one HTML file).
int addBook(ToolFiles& files, const BookBlocks& blocks, const std::string& readerPath,
            const std::string& out, bool web, const ReaderEdition& edition) {
  // The edition plays no part in a web book, which is why the command line refuses --for together
  // with --web.
  if (web) return addWebBook(files, blocks, readerPath, out);
  std::vector<std::uint8_t> program;
  std::string error;
  // The reader is fetched, changed in memory and then given to files. Nothing is written yet, so a
  // caller may add several books and write them together with one writeAll.
  if (!readerProgram(files, readerPath, edition, program, error)) return fail(ExitUsage, error);
  if (!writeBlocksIntoProgram(program, blocks, error)) return fail(ExitUsage, error);
  if (!files.addOutput(out, "the book executable", std::move(program), true, error))
    return fail(ExitUsage, error);
  return ExitDone;
}

// For a single book: takes it as an output and writes it at once. The volumes of a long book go
// through addBook instead, so that writeAll runs once for the whole set.
int writeBook(ToolFiles& files, const BookBlocks& blocks, const std::string& readerPath,
              const std::string& out, bool web, const ReaderEdition& edition) {
  if (const int rc = addBook(files, blocks, readerPath, out, web, edition)) return rc;
  std::string error;
  if (!files.writeAll(error)) return fail(ExitUsage, error);
  return ExitDone;
}

// Writes the two blocks to their files, both or neither.
int writeBlockFiles(ToolFiles& files, const BookBlocks& blocks, const std::string& header,
                    const std::string& text) {
  // The || stops at the first failure, so writeAll is reached only when both outputs have been
  // accepted; a bad name for the text block leaves the header file unwritten too.
  std::string error;
  if (!files.addOutput(header, "the header block", blocks.header, false, error) ||
      !files.addOutput(text, "the text block", blocks.text, false, error) || !files.writeAll(error))
    return fail(ExitUsage, error);
  return ExitDone;
}

// The blocks of a book executable, or of a web book's page.
bool readBookBlocks(const std::vector<std::uint8_t>& file, BookBlocks& blocks, std::string& error) {
  // A view over the bytes, without a copy. The page is recognised by its very first characters, in
  // this exact case; a file that starts otherwise, an empty one included, is treated as a program
  // and gets that reader's error.
  const std::string_view page(reinterpret_cast<const char*>(file.data()), file.size());
  if (page.starts_with("<!DOCTYPE html>")) return readBlocksFromWebPage(page, blocks, error);
  return readBlocksFromProgram(file, blocks, error);
}

void printReport(const std::string& name, const BlockReport& report) {
  for (const BlockFinding& f : report.faults)
    writeMessage(name + ": " + f.place + ": " + f.message);
  for (const BlockFinding& f : report.notes)
    writeMessage(name + ": " + f.place + ": note: " + f.message);
}

// The text of octavo --help. The limits in it are written by hand, so a change to SourceLimit,
// ProgramLimit, BlockFileLimit or the exit codes has to be made here as well.
const char* const Overview =
    R"(octavo makes book executables: a book source (Markdown with a YAML front
matter, see `octavo build --help`) becomes a copy of the reader program carrying
the book. Building a book needs nothing but octavo: the reader is inside it.

Files: each output is written beside its name and renamed into place once it is
whole, so a failed command leaves the earlier file as it was. An output is a new
name or a regular file, never a file the command reads; a symbolic link is
followed and the regular file it names is replaced, the link kept. Directories,
devices, FIFOs and sockets are refused. Inputs are read up to 3 MB for a book
source, 64 MB for a book executable or reader program, 1 MB for a block file.

Exit codes: 0 done; 1 the book or the blocks break a limit of the book format, or
standard output cannot be written; 2 bad usage, or a file that cannot be read or
written. Faults of a source are reported as FILE:LINE:COLUMN: message.)";

} // namespace

// Declares the commands, parses the arguments into the local variables below, then runs the block
// of the one command given and returns its exit code. Exceptions other than CLI11's own pass
// through to main.
static int runOctavo(int argc, char** argv) {
  CLI::App app{Overview, "octavo"};
  // Exactly one command: the chain of ifs after the parse relies on it, and so does the sharing of
  // variables between commands.
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Print the help of every command");
  app.set_version_flag("--version",
                       "octavo " OCTAVO_VERSION "\nMIT licence; `octavo licences` lists what the "
                       "programs carry and what their licences ask\n" +
                           editionListing(),
                       "Print octavo's version, its licence and the systems it writes books for");

  // CLI11 keeps references to these and fills them during the parse, so they have to live as long
  // as app. Several commands bind the same variable, such as header or out, which is harmless
  // because a run has one command.
  std::string source, out, header, text, reader, file;
  bool force = false;
  bool web = false;

  SourceReading reading;
  // A file option given an empty name (-o '') is refused, not taken as not given.
  const CLI::Validator named(
      [](std::string& name) { return name.empty() ? std::string("an empty file name") : ""; },
      "FILE");

  CLI::App* build = app.add_subcommand("build", "Build a book executable from a book source");
  build
      ->add_option("BOOK", source,
                   "The book source (.md; .txt for plain text; a document such as .html, .docx, "
                   ".epub, read through pandoc; - reads standard input)")
      ->required();
  build
      ->add_option("-o,--output", out,
                   "The book executable to write (without -o: the source's name without its "
                   "extension, beside the source)")
      ->check(named);
  build
      ->add_option("--from", reading.from,
                   "The source's format: markdown, text for plain text, or a format pandoc reads "
                   "(html, docx, odt, epub, rst, latex, ...); default: by the extension, .txt "
                   "text, .html, .docx, .odt, .epub, .rst, .tex and the like through pandoc, "
                   "others markdown")
      ->check(CLI::Validator(
          [](const std::string& format) {
            // A letter first, then letters, digits, "_", "+" or "-": "markdown_strict+footnotes"
            // passes, while "--toc", "a/b" and an empty value are refused and so do not get to
            // pandoc as a format. The casts are needed because isalpha and isalnum are undefined
            // for negative char values.
            const bool word = !format.empty() &&
                              std::isalpha(static_cast<unsigned char>(format[0])) &&
                              std::all_of(format.begin(), format.end(), [](char c) {
                                return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
                                       c == '+' || c == '-';
                              });
            return word ? std::string() : "not a format's name: " + format;
          },
          "FORMAT"));
  build->add_option("--title", reading.text.title,
                    "The book's title, for a source without one (plain text, Markdown without a "
                    "front matter) or instead of a document's own");
  // The target is a vector, and such an option would by default take the arguments that follow as
  // well. With extra arguments off, --info takes one value each time, so in --info "A line"
  // novel.md the file name is left for BOOK.
  build
      ->add_option("--info", reading.text.info,
                   "A line of the Info box (may be given up to 10 times)")
      ->allow_extra_args(false);
  build->add_option("--heading", reading.text.headingPattern,
                    "Plain text: a regular expression that the whole of a heading line must match");
  bool inVolumes = false;
  build->add_flag("--volumes", inVolumes,
                  "Write a book too long for one as volumes OUT-1, OUT-2, ...");
  build
      ->add_option("--reader", reader,
                   "Use this reader program (with --web: this reader page) instead of the one "
                   "octavo carries")
      ->check(named);
  auto* buildWeb =
      build->add_flag("--web", web,
                      "Write a web book: one HTML file that reads the book in a browser, offline "
                      "(without -o: the source's name with .html)");
  // The default is set here, before the parse, and overwritten by --for. The permitted names come
  // from the same list of editions.
  std::string system(nativeReaderEdition().name);
  std::vector<std::string> editionNames;
  for (const ReaderEdition& e : readerEditions()) editionNames.emplace_back(e.name);
  const std::string forHelp = "The system the book executable is for: windows-x86_64 (a "
                              ".exe), linux-arm64 or linux-x86_64 (default: this machine's, " +
                              system + ")";
  build->add_option("--for", system, forHelp)
      ->check(CLI::IsMember(editionNames))
      ->excludes(buildWeb);
  build->add_flag("--strict", reading.options.strict,
                  "Refuse the source on any warning, such as a character's stand-in");
  build->footer(BookSourceFormatHelp);

  CLI::App* blocks = app.add_subcommand(
      "blocks", "Write a book source's two raw blocks (header 36,946 bytes, text 64,512 bytes)");
  blocks->add_option("BOOK", source, "The book source (.md)")->required();
  blocks->add_option("--header", header, "The header block file to write")
      ->required()
      ->check(named);
  blocks->add_option("--text", text, "The text block file to write")->required()->check(named);
  blocks->add_flag("--strict", reading.options.strict, "Refuse what would otherwise be a warning");

  CLI::App* link = app.add_subcommand(
      "link", "Write two raw blocks, made by anything, into a book executable, byte for byte");
  link->add_option("--header", header, "The header block (exactly 36,946 bytes)")->required();
  link->add_option("--text", text,
                   "The text block (at most 64,512 bytes; a shorter one is padded with blanks)")
      ->required();
  link->add_option("-o,--output", out, "The book executable to write")->required()->check(named);
  link->add_option("--reader", reader, "Use this reader program instead of the one octavo carries")
      ->check(named);
  auto* linkWeb =
      link->add_flag("--web", web, "Write a web book (one HTML file) instead of an executable");
  link->add_option("--for", system, forHelp)->check(CLI::IsMember(editionNames))->excludes(linkWeb);
  link->add_flag("--force", force,
                 "Link blocks that break the format too (for testing the reader)");
  link->footer(
      "Blocks that break an invariant of the book format (see `octavo check`) are refused\n"
      "with exit code 1 unless --force is given.");

  // extract reads a book and gives one of three results: a listing, the two block files, or a book
  // source. The relations between the options below make sure that at most one of the last two is
  // asked for.
  CLI::App* extract =
      app.add_subcommand("extract", "Show a book executable's book as text, or write its blocks");
  extract->add_option("BOOK", file, "The book executable")->required();
  auto* exHeader =
      extract->add_option("--header", header, "Write the header block to this file instead")
          ->check(named);
  auto* exText = extract->add_option("--text", text, "Write the text block to this file instead")
                     ->check(named);
  bool asSource = false;
  auto* exSource = extract->add_flag(
      "--source", asSource, "Write a book source that octavo build turns into this very book");
  // --header and --text need each other and --source excludes --header, so --source with --text is
  // refused too. The code that runs extract can therefore test header alone to know that both
  // files were named; an empty name has been refused by then.
  exSource->excludes(exHeader);
  exHeader->needs(exText);
  exText->needs(exHeader);
  extract->footer(
      "Without options: a listing, the header fields as a YAML block between --- lines, then\n"
      "every line expanded, PC characters as UTF-8, format codes as **bold**, *italic* and\n"
      "<u>underline</u>, tabs as tabs, section mark lines as ~. The listing is not a book\n"
      "source. --source writes a book source instead (width 255, verbatim lines fenced,\n"
      "headings as # lines) that octavo build turns into exactly the same book; it is\n"
      "refused (exit code 1) for a book that no source can give byte for byte.");

  CLI::App* check =
      app.add_subcommand("check", "Check a book executable or a pair of blocks against the format");
  // None of these is required on its own, since a book or a pair of blocks will do; a command line
  // with neither passes the parser and is refused when check runs. A book given with --text fails
  // as well, because --text brings in --header.
  auto* chFile = check->add_option("BOOK", file, "The book executable");
  auto* chHeader = check->add_option("--header", header, "The header block");
  auto* chText = check->add_option("--text", text, "The text block");
  chHeader->needs(chText);
  chText->needs(chHeader);
  chFile->excludes(chHeader);
  check->footer("Each fault is named with its place (header or text byte and field). Exit code 1\n"
                "when any fault is found; notes (not how books are made, but safe) do not count.\n"
                "A text block file shorter than 64,512 bytes is taken as padded with blanks, as\n"
                "link pads it. A file that carries no book image is bad usage (exit code 2).");

  CLI::App* dict =
      app.add_subcommand("dict", "Show the compression table: each dictionary code and its text");

  CLI::App* licences = app.add_subcommand(
      "licences", "Show Octavo's licence and the licences of what books and octavo carry");

  // Success is derived from ParseError, so its handler has to come first; otherwise --help would
  // be treated as bad usage and exit with 2.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) { // --help, --help-all, --version
    // Collected in a string rather than printed by CLI11, so that help goes out through
    // writeStandardOutput like the other results.
    std::ostringstream shown;
    app.exit(e, shown);
    writeStandardOutput(shown.str());
    return ExitDone;
  } catch (const CLI::ParseError& e) {
    // CLI11's message quotes the arguments: escaped like every other message.
    std::ostringstream shown, said;
    // The code app.exit returns is dropped: CLI11 has numbers of its own for its errors, while
    // octavo promises 2 for bad usage.
    app.exit(e, shown, said);
    std::istringstream lines(shown.str() + said.str());
    for (std::string line; std::getline(lines, line);) writeMessage(line);
    return ExitUsage;
  }

  BookBlocks bb;
  ToolFiles files;
  // Done before a command takes its outputs, so that octavo's own file is already known when their
  // names are looked at.
  files.remember(selfPath(), "the octavo program");
  // The dereference relies on system being either the native edition's name or one that IsMember
  // accepted from the list of editions. A reference, not a copy, is kept because readerProgram
  // compares addresses.
  const ReaderEdition& edition = *findReaderEdition(system);
  if (*build) {
    // A name given with -o gets the edition's suffix if it lacks it, but with --web it is used as
    // it stands. A name made from the source has its ending put on by bookNameBeside.
    if (!out.empty() && !web) out = withEditionSuffix(out, edition);
    if (out.empty()) out = bookNameBeside(source, web ? ".html" : std::string(edition.suffix));
    if (out.empty() && source == "-")
      return fail(ExitUsage, "a book read from standard input needs a name given with -o");
    if (out.empty())
      return fail(ExitUsage, source + ": the book needs a name given with -o (the source's name "
                                      "has no extension to leave out)");
    // Set before the source is read, because the reading itself depends on it: options go to
    // parseBookSource.
    reading.options.oneVolume = !inVolumes;
    if (!inVolumes) {
      if (const int rc = sourceToBlocks(files, source, reading, bb)) return rc;
      return writeBook(files, bb, reader, out, web, edition);
    }
    SourceBook book;
    if (const int rc = readSource(files, source, reading, book)) return rc;
    std::vector<BookSpec> volumes;
    std::string error;
    if (!splitIntoVolumes(book, out, volumes, error)) return fail(ExitLimit, source + ": " + error);
    // All volumes are built before the first is taken as an output, so a volume that breaks a
    // limit ends the command with nothing written.
    std::vector<BookBlocks> built(volumes.size());
    for (std::size_t v = 0; v < volumes.size(); ++v)
      if (!buildBlocks(volumes[v], built[v], error)) return fail(ExitLimit, source + ": " + error);
    // A book that turns out to need one volume gets the plain name, without "-1", and no line
    // about volumes.
    if (volumes.size() == 1)
      return writeBook(files, built[0], reader, out, web, edition); // it fits in one
    // v counts from 0 and the file names from 1: three volumes are v = 0, 1, 2 and become the
    // names for 1, 2 and 3.
    for (std::size_t v = 0; v < volumes.size(); ++v)
      if (const int rc = addBook(files, built[v], reader, volumeFileName(out, v + 1), web, edition))
        return rc;
    if (!files.writeAll(error)) return fail(ExitUsage, error); // every volume or none
    writeStandardOutput((source == "-" ? std::string("stdin") : source) + ": " +
                        std::to_string(volumes.size()) + " volumes, " + volumeFileName(out, 1) +
                        " to " + volumeFileName(out, volumes.size()) + "\n");
    return ExitDone;
  }
  if (*blocks) {
    if (const int rc = sourceToBlocks(files, source, reading, bb)) return rc;
    return writeBlockFiles(files, bb, header, text);
  }
  if (*link) {
    if (const int rc = readBlockFiles(files, header, text, bb)) return rc;
    // The faults are printed with or without --force; the option lifts just the refusal below.
    // Both blocks are reported under the header file's name, and each finding's place tells which
    // block it is in.
    const BlockReport report = checkBlocks(bb);
    printReport(header, report);
    if (!report.faults.empty() && !force)
      return fail(ExitLimit, "not linked: the blocks break the book format");
    return writeBook(files, bb, reader, web ? out : withEditionSuffix(out, edition), web, edition);
  }
  if (*extract) {
    std::vector<std::uint8_t> program;
    std::string error;
    if (!files.read(file, "the book executable", ProgramLimit, program, error))
      return fail(ExitUsage, error);
    if (!readBookBlocks(program, bb, error)) return fail(ExitUsage, file + ": " + error);
    // The parser has made sure that text is named whenever header is.
    if (!header.empty()) return writeBlockFiles(files, bb, header, text);
    if (asSource) {
      std::string written, why;
      // The book was read without trouble, but no source gives it back byte for byte. That is exit
      // code 1, a matter of the book, while a file that cannot be read is 2.
      if (!extractSource(bb, written, why)) return fail(ExitLimit, file + ": " + why);
      writeStandardOutput(written);
      return ExitDone;
    }
    writeStandardOutput(extractBook(bb));
    return ExitDone;
  }
  if (*check) {
    std::string name = file;
    if (!file.empty()) {
      std::vector<std::uint8_t> program;
      std::string error;
      if (!files.read(file, "the book executable", ProgramLimit, program, error))
        return fail(ExitUsage, error);
      if (!readBookBlocks(program, bb, error)) return fail(ExitUsage, file + ": " + error);
    } else if (!header.empty()) {
      // A pair of blocks is reported under the header file's name, since the report takes one
      // name.
      name = header;
      if (const int rc = readBlockFiles(files, header, text, bb)) return rc;
    } else {
      return fail(ExitUsage,
                  "check needs a book executable or --header and --text (see octavo check --help)");
    }
    const BlockReport report = checkBlocks(bb);
    printReport(name, report);
    // No further message: printReport has named the faults. Notes alone lead on to "no faults" and
    // exit code 0.
    if (!report.faults.empty()) return ExitLimit;
    writeStandardOutput(name + ": no faults\n");
    return ExitDone;
  }
  if (*dict) {
    // One line per entry: the code, a tab, the text in quotes. The code is the entry's index plus
    // FirstDictionaryCode, and the text is taken by its stored length, not up to a terminating
    // zero.
    for (unsigned k = 0; k < DictionaryEntries; ++k)
      writeStandardOutput(
          std::to_string(FirstDictionaryCode + k) + "\t\"" +
          std::string(reinterpret_cast<const char*>(Dictionary[k].chars), Dictionary[k].length) +
          "\"\n");
    return ExitDone;
  }
  if (*licences) {
    writeStandardOutput(std::string(licencesText()));
    return ExitDone;
  }
  // Not reached by a normal run, as the parser insists on one of the commands above; a command
  // added there without a block of its own would end here as bad usage.
  return ExitUsage;
}

// Runs octavo, turns stray exceptions into messages with exit code 2, and closes standard output
// last, so that the exit code can still tell of output that was lost.
int main(int argc, char** argv) {
  // Past a file-size limit a write fails (EFBIG) and is reported, instead of the signal
  // ending octavo with a temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  guardStandardStreams();
  int rc = ExitUsage;
  try {
    // bad_alloc is itself a std::exception and so must be caught before it to get its plainer
    // message.
    rc = runOctavo(argc, argv);
  } catch (const std::bad_alloc&) {
    rc = fail(ExitUsage, "out of memory");
  } catch (const std::exception& e) {
    rc = fail(ExitUsage, std::string("cannot go on: ") + e.what());
  }
  std::string error;
  // Comes after the command whatever its outcome. A failure here is reported in either case but
  // changes the exit code only if that was 0: a book refused with 1 or bad usage with 2 keeps its
  // own code.
  if (!closeStandardOutput(error)) {
    fail(ExitStandardOutput, error);
    if (rc == ExitDone) rc = ExitStandardOutput;
  }
  return rc;
}
