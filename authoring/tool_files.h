// Files as the octavo tool reads and writes them. An input is read whole, up to a bound
// for its kind, and remembered by its device and inode. An output takes a name that is
// not in use or replaces a regular file, never one of the command's inputs; a symbolic
// link is followed to the regular file it names, which is replaced while the link keeps
// pointing at it. Every output is written beside its final name as a new file, and the
// outputs are renamed into place only when all are written whole. Standard output is
// checked too.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The most octavo reads of one kind of input; a larger file is refused unread.
struct InputLimit {
  const char* kind; // "a book source", for the message
  std::size_t bytes;
};
// A long novel is one or two megabytes. Three is what the tool
// reads within a gigabyte and a few seconds whatever the source holds: a source of
// the smallest Markdown blocks (a one-letter paragraph, table cell or emphasis each)
// takes some 300 bytes of memory for each of its bytes (bench/README.md).
constexpr InputLimit SourceLimit{"a book source", std::size_t{3} << 20};
// Reader programs are a few megabytes (the sanitizer build's about six), and a book
// executable is a reader program; ten times that is a generous bound.
constexpr InputLimit ProgramLimit{"a book executable", std::size_t{64} << 20};
// A block is at most 64,512 bytes; the exact sizes are checked by the commands.
constexpr InputLimit BlockFileLimit{"a block file", std::size_t{1} << 20};

// The files one command reads and writes. Messages begin with the path:
// "x.md: cannot write: it is the same file as the book source".
class ToolFiles {
public:
  // Reads the file whole. False for a file that cannot be opened or read, a directory,
  // or one larger than the limit. `role` names it in later messages ("the book source").
  bool read(const std::string& path, const std::string& role, InputLimit limit,
            std::vector<std::uint8_t>& bytes, std::string& error);
  // Reads standard input whole, as read() does a file; `name` stands for it in messages.
  bool readStandardInput(const std::string& name, const std::string& role, InputLimit limit,
                         std::vector<std::uint8_t>& bytes, std::string& error);
  // An input used without read() (octavo's own program): no output may replace it.
  void remember(const std::string& path, const std::string& role);

  ToolFiles() = default;
  ToolFiles(const ToolFiles&) = delete;
  ToolFiles& operator=(const ToolFiles&) = delete;
  // Removes the temporary files of outputs not renamed into place.
  ~ToolFiles();

  // Writes an output beside its name, with the mode a new file of its kind gets (a
  // program's 0777 or a file's 0666, less the umask), for writeAll to put in place.
  // False when the path may not be written (a directory, device, FIFO or socket, a
  // link to no file, an input, or another output's file) or the write fails.
  bool addOutput(const std::string& path, const std::string& role, std::vector<std::uint8_t> bytes,
                 bool executable, std::string& error);
  // Renames every output written so far into place. A command that fails before
  // replaces none of them and leaves no temporary file; an interrupt (Ctrl-C, SIGTERM,
  // SIGHUP) removes the temporary files too.
  bool writeAll(std::string& error);

private:
  bool readOpen(int fd, const std::string& path, const std::string& role, InputLimit limit,
                std::vector<std::uint8_t>& bytes, std::string& error);
  struct Known {
    dev_t device;
    ino_t inode;
    std::string path, role;
  };
  struct Output {
    std::string path;   // as given
    std::string target; // the file to replace: the path, or where its link points
    std::string name;   // the target's directory resolved, and its name: to compare outputs
    std::string role;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::size_t temporary = 0; // its file, an index into temporaries_
  };
  // A temporary file made, for the destructor and the interrupt handler to remove.
  std::size_t addTemporary(const std::string& path);
  std::vector<Known> inputs_;
  std::vector<Output> outputs_;
  std::deque<std::string> temporaries_;
  std::vector<const char*> pending_;       // each temporary's name, null once renamed into place
  std::vector<struct sigaction> previous_; // the interrupt handlers before the first
};

// The file a book is written to when no output is named: the source's name without
// its extension, in the source's directory, with `suffix` added (".html" for a web
// page). Empty when that would be the source's own name (a source without extension
// and no suffix) or the source is standard input ("-").
std::string bookNameBeside(const std::string& source, const std::string& suffix);

// Opens /dev/null on standard input, output or error where the caller left one closed,
// so that no file octavo opens takes its number and receives what is meant for it. A
// command that prints to a standard output closed this way fails as it would have.
void guardStandardStreams();
// Writes to standard output. A failed write is remembered and reported by
// closeStandardOutput, so the command can go on and end with one message.
void writeStandardOutput(std::string_view text);
// Text as a terminal may be shown it: every control character, and every byte that is
// not part of a UTF-8 character, as \x1b; the C1 controls as \u009b.
std::string escapedForTerminal(std::string_view text);
// Writes one message line to standard error, its text escaped for the terminal (a
// message may quote the author's text, and source bytes must not reach the terminal).
void writeMessage(std::string_view line);

// Flushes and closes standard output. False, with "standard output: cannot write: why", when any
// write failed.
bool closeStandardOutput(std::string& error);
