// Documents in the formats pandoc reads (a web page, a word processor's file, an
// e-book, reStructuredText, LaTeX, ...) read through pandoc, run as a child process,
// into Markdown of the kind octavo reads, with the document's title, authors and date.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/tool_files.h"

// A word processor's file carries its pictures; four times a book source's bound leaves
// room for them.
constexpr InputLimit DocumentLimit{"a document for pandoc", std::size_t{64} << 20};

// The CommonMark pandoc is asked for: no fenced divs, bracketed spans, attributes or raw
// HTML and TeX, which a book would show as text; no definition lists, sub- and
// superscripts (H~2~O) or smart punctuation (--- for a dash), which it would show as
// the marks pandoc writes for them.
extern const char* const PandocMarkdown;

// The pandoc input format a document's name says ("docx" for novel.docx, "html" for a
// .htm file), or empty for a name pandoc is not needed for (.md, .txt, none).
std::string pandocFormatOf(std::string_view path);

// What a child process may take: its time, and the most it may write on standard
// output and on standard error.
struct ChildLimits {
  std::chrono::milliseconds time;
  std::size_t output;
  std::size_t errors;
};
constexpr ChildLimits PandocLimits{std::chrono::minutes(3), SourceLimit.bytes, 64 << 10};

// How a child process ended.
struct ChildRun {
  enum class End { Exited, NotFound, TimedOut, OutputTooLarge, Signalled, NotStarted };
  End end = End::NotStarted;
  int code = 0; // the exit code, or the signal
  std::string output, errors;
};

// Runs args[0] (looked up on PATH) with args as its argument vector, input on its
// standard input, and collects its standard output and standard error up to the
// limits. A child that passes a limit is ended.
ChildRun runChild(const std::vector<std::string>& args, std::string_view input,
                  const ChildLimits& limits);

// The document's title, authors and date, as plain text.
struct DocumentMetadata {
  std::string title;
  std::vector<std::string> authors;
  std::string date;
};

// A document read through pandoc: the body of its Markdown (as pandoc writes it without
// a front matter, so line numbers are that file's) and its metadata.
struct PandocDocument {
  std::string markdown;
  DocumentMetadata metadata;
  std::vector<std::string> warnings; // pandoc's own, line by line
};

// Runs pandoc on the document, read as format. False with why (naming the Debian
// package where pandoc is not installed, else what pandoc said).
bool readThroughPandoc(std::string_view document, const std::string& format, PandocDocument& out,
                       std::string& why);

// The command that shows the Markdown octavo reads from a document, for messages that
// name its lines: "pandoc --from=docx --to=... novel.docx".
std::string pandocCommandFor(const std::string& format, const std::string& path);
