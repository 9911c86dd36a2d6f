// pandoc as a child process: the document goes to its standard input and its Markdown
// comes from its standard output, each with a bound, and the child is ended once it
// passes its time. pandoc runs with --sandbox, so a document cannot make it read other
// files (an include directive, \input) or fetch anything.
#include "authoring/pandoc_import.h"

#include <cmark-gfm.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

const char* const PandocMarkdown =
    "commonmark_x-smart-fenced_divs-bracketed_spans-attributes-raw_html-raw_attribute-raw_tex"
    "-definition_lists-subscript-superscript";

namespace {

using Clock = std::chrono::steady_clock;

// A name's extension and the pandoc format it is read as.
struct DocumentKind {
  const char* extension;
  const char* format;
};
constexpr DocumentKind DocumentKinds[] = {
    {".html", "html"},   {".htm", "html"},        {".xhtml", "html"},  {".docx", "docx"},
    {".odt", "odt"},     {".epub", "epub"},       {".rst", "rst"},     {".tex", "latex"},
    {".latex", "latex"}, {".org", "org"},         {".rtf", "rtf"},     {".fb2", "fb2"},
    {".ipynb", "ipynb"}, {".docbook", "docbook"}, {".dbk", "docbook"}, {".wiki", "mediawiki"},
};

// The descriptors of one end of the child's three streams, closed when done.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }
  void close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

bool pairOf(Descriptor& mine, Descriptor& theirs) {
  // A socket pair, not a pipe: a write to a child that has gone is an error (MSG_NOSIGNAL),
  // not a SIGPIPE that ends octavo.
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  mine.fd = fds[0];
  theirs.fd = fds[1];
  return ::fcntl(mine.fd, F_SETFL, O_NONBLOCK) == 0;
}

pid_t startChild(const std::vector<std::string>& args, int in, int out, int err, int& error) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, err, STDERR_FILENO);
  // Every signal at its default and none blocked: octavo's handlers are not the child's.
  // It stays in octavo's process group, so Ctrl-C at the terminal ends both.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  error = posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return error ? -1 : pid;
}

// Reads what is there into text; false at the end of the stream.
bool readSome(Descriptor& d, std::string& text) {
  char buf[1 << 16];
  const ssize_t n = ::read(d.fd, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  text.append(buf, static_cast<std::size_t>(n));
  return true;
}

// The text of a metadata value, which pandoc writes as Markdown (a title of
// "C++ \*star\*" is C++ *star*): its characters, emphasis and breaks left out.
std::string plainText(const std::string& markdown) {
  cmark_node* doc = cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT);
  std::string text;
  cmark_iter* it = cmark_iter_new(doc);
  for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;) {
    if (ev != CMARK_EVENT_ENTER) continue;
    cmark_node* n = cmark_iter_get_node(it);
    switch (cmark_node_get_type(n)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_HTML_INLINE:
      text += cmark_node_get_literal(n);
      break;
    case CMARK_NODE_SOFTBREAK:
    case CMARK_NODE_LINEBREAK:
      text += ' ';
      break;
    case CMARK_NODE_PARAGRAPH:
    case CMARK_NODE_HEADING:
      if (!text.empty()) text += ' ';
      break;
    default:
      break;
    }
  }
  cmark_iter_free(it);
  cmark_node_free(doc);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A metadata value as texts: one for a text, one for each text of a list.
std::vector<std::string> texts(const YAML::Node& n) {
  std::vector<std::string> out;
  if (!n.IsDefined()) return out;
  if (n.IsScalar()) out.push_back(plainText(n.Scalar()));
  if (n.IsSequence())
    for (const YAML::Node& item : n)
      if (item.IsScalar()) out.push_back(plainText(item.Scalar()));
  std::erase_if(out, [](const std::string& s) { return s.empty(); });
  return out;
}

// pandoc's standalone Markdown: a front-matter block (when the document has metadata),
// an empty line, then the body.
bool splitStandalone(const std::string& markdown, PandocDocument& out, std::string& why) {
  out.markdown = markdown;
  if (!markdown.starts_with("---\n")) return true;
  const std::size_t close = markdown.find("\n---\n", 3);
  if (close == std::string::npos) return true;
  try {
    const YAML::Node meta = YAML::Load(markdown.substr(4, close - 3));
    if (meta.IsMap()) {
      const std::vector<std::string> title = texts(meta["title"]);
      const std::vector<std::string> subtitle = texts(meta["subtitle"]);
      if (!title.empty()) out.metadata.title = title[0];
      if (!title.empty() && !subtitle.empty()) out.metadata.title += ": " + subtitle[0];
      out.metadata.authors = texts(meta["author"]);
      const std::vector<std::string> date = texts(meta["date"]);
      if (!date.empty()) out.metadata.date = date[0];
    }
  } catch (const YAML::Exception& e) {
    why = "pandoc's metadata cannot be read: " + e.msg;
    return false;
  }
  std::size_t body = close + 5;
  if (markdown.compare(body, 1, "\n") == 0) ++body;
  out.markdown.erase(0, body);
  return true;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

} // namespace

std::string pandocFormatOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const DocumentKind& k : DocumentKinds)
    if (lower.ends_with(k.extension) && lower.size() > std::strlen(k.extension)) return k.format;
  return {};
}

ChildRun runChild(const std::vector<std::string>& args, std::string_view input,
                  const ChildLimits& limits) {
  ChildRun run;
  Descriptor in, childIn, out, childOut, err, childErr;
  if (!pairOf(in, childIn) || !pairOf(out, childOut) || !pairOf(err, childErr)) return run;
  int error = 0;
  const pid_t pid = startChild(args, childIn.fd, childOut.fd, childErr.fd, error);
  childIn.close();
  childOut.close();
  childErr.close();
  if (pid < 0) {
    run.end = error == ENOENT ? ChildRun::End::NotFound : ChildRun::End::NotStarted;
    run.code = error;
    return run;
  }
  if (input.empty()) in.close();
  const Clock::time_point deadline = Clock::now() + limits.time;
  run.end = ChildRun::End::Exited;
  while (out.fd >= 0 || err.fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      run.end = ChildRun::End::TimedOut;
      break;
    }
    pollfd p[3] = {{in.fd, POLLOUT, 0}, {out.fd, POLLIN, 0}, {err.fd, POLLIN, 0}};
    const int ready = ::poll(p, 3, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (in.fd >= 0 && (p[0].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = ::send(in.fd, input.data(), input.size(), MSG_NOSIGNAL);
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // The child may end without reading all of it (pandoc knows a bad format at once).
      if (input.empty() || (n < 0 && errno != EAGAIN && errno != EINTR)) in.close();
    }
    if (out.fd >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR)) && !readSome(out, run.output))
      out.close();
    if (err.fd >= 0 && (p[2].revents & (POLLIN | POLLHUP | POLLERR)) && !readSome(err, run.errors))
      err.close();
    if (run.output.size() > limits.output) {
      run.end = ChildRun::End::OutputTooLarge;
      break;
    }
    if (run.errors.size() > limits.errors) run.errors.resize(limits.errors); // enough to tell
  }
  // A child that has closed its output but goes on is ended at the deadline too.
  int status = 0;
  for (;;) {
    if (run.end != ChildRun::End::Exited) ::kill(pid, SIGKILL);
    const pid_t ended = ::waitpid(pid, &status, run.end == ChildRun::End::Exited ? WNOHANG : 0);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) return run;
    if (ended == 0 && Clock::now() >= deadline) run.end = ChildRun::End::TimedOut;
    if (ended == 0) ::usleep(10000);
  }
  if (run.end == ChildRun::End::Exited && WIFSIGNALED(status)) {
    run.end = ChildRun::End::Signalled;
    run.code = WTERMSIG(status);
  } else if (run.end == ChildRun::End::Exited) {
    run.code = WEXITSTATUS(status);
  }
  return run;
}

bool readThroughPandoc(std::string_view document, const std::string& format, PandocDocument& out,
                       std::string& why) {
  out = PandocDocument{};
  const ChildRun run = runChild({"pandoc", "--sandbox", "--standalone", "--from=" + format,
                                 std::string("--to=") + PandocMarkdown},
                                document, PandocLimits);
  const std::vector<std::string> said = linesOf(run.errors);
  const std::string first = said.empty() ? std::string() : ": " + said[0];
  switch (run.end) {
  case ChildRun::End::NotFound:
    why = "reading a document of this kind (" + format +
          ") needs pandoc, which is not installed: install the Debian package pandoc "
          "(apt install pandoc)";
    return false;
  case ChildRun::End::NotStarted:
    why = "pandoc cannot be started: " + std::string(std::strerror(run.code));
    return false;
  case ChildRun::End::TimedOut:
    why = "pandoc did not finish within " +
          std::to_string(
              std::chrono::duration_cast<std::chrono::seconds>(PandocLimits.time).count()) +
          " seconds, and was ended";
    return false;
  case ChildRun::End::OutputTooLarge:
    why = "pandoc wrote more than " + std::to_string(PandocLimits.output >> 20) +
          " MB of Markdown, too large for a book source, and was ended";
    return false;
  case ChildRun::End::Signalled:
    why = "pandoc ended by signal " + std::to_string(run.code) + first;
    return false;
  case ChildRun::End::Exited:
    break;
  }
  if (run.code != 0) {
    // pandoc before 2.15 has no --sandbox, without which a document could read files.
    if (run.errors.find("--sandbox") != std::string::npos)
      why = "this pandoc is too old: octavo needs pandoc 2.15 or later (for --sandbox)";
    else
      why = "pandoc could not read it as " + format + first;
    return false;
  }
  out.warnings = said;
  return splitStandalone(run.output, out, why);
}

std::string pandocCommandFor(const std::string& format, const std::string& path) {
  return "pandoc --from=" + format + " --to=" + PandocMarkdown + " " + path;
}
