// Running the octavo tool (or any shell command) from a test: exit code and everything
// it printed, in a scratch folder of the test's own.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct CommandRun {
  int exitCode = -1;
  std::string output; // standard output and standard error together
};

// Runs command through the shell.
CommandRun runCommand(const std::string& command);

// A scratch folder, removed again with everything in it.
struct ScratchFolder {
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string at(const std::string& file) const { return (path / file).string(); }
  std::filesystem::path path;
};

void writeTextFile(const std::filesystem::path& path, const std::string& text);
std::string readTextFile(const std::filesystem::path& path);

// The lines of a text, without their line ends.
std::vector<std::string> textLines(const std::string& text);
