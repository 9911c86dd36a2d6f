// Running commands from tests, and their scratch folders.
#include "tests/support/tool_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

// Runs shell commands and gathers their output and exit code, and gives tests a temporary folder
// that is removed with its object. Small helpers write, read and split text files.
CommandRun runCommand(const std::string& command) {
  CommandRun r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  const int status = pclose(p);
  // A command ended by a signal has no exit status and gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

ScratchFolder::ScratchFolder() {
  char name[] = "/tmp/octavo_test_XXXXXX";
  // If no folder can be made, path stays empty and the destructor removes nothing.
  if (mkdtemp(name)) path = name;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path.empty()) std::filesystem::remove_all(path, ignored);
}

void writeTextFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string readTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  // "a\n\nb\n" gives "a", "" and "b": blank lines count, but a final newline adds none.
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}
