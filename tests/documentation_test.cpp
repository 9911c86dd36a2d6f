// The man pages and the shell completions name every command and option that
// `octavo --help` lists, and every environment variable a book program reads: the
// help is read from the program, the variables from the book program's sources, the
// pages and completion scripts from the source tree.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace {

std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(OCTAVO_SOURCE_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The lines of one block of CLI11's help ("Subcommands:", "Options:"), up to the
// next empty line.
std::vector<std::string> helpBlock(const std::string& help, const std::string& title) {
  std::vector<std::string> lines;
  std::istringstream in(help);
  bool inBlock = false;
  for (std::string line; std::getline(in, line);) {
    if (line == title) {
      inBlock = true;
    } else if (inBlock) {
      if (line.empty()) break;
      lines.push_back(line);
    }
  }
  return lines;
}

std::vector<std::string> subcommands(const std::string& help) {
  std::vector<std::string> names;
  for (const std::string& line : helpBlock(help, "Subcommands:")) {
    std::istringstream words(line);
    std::string name;
    if (words >> name) names.push_back(name);
  }
  return names;
}

// Every option name of an Options block: "-o,--output TEXT REQUIRED" gives -o and
// --output. Continuation lines (the description alone) start with blanks only.
std::vector<std::string> options(const std::string& help) {
  std::vector<std::string> names;
  for (const std::string& line : helpBlock(help, "Options:")) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first[0] != '-') continue;
    std::istringstream parts(first);
    for (std::string name; std::getline(parts, name, ',');) names.push_back(name);
  }
  return names;
}

// The text of a man page section ("# NAME" or "## name") up to the next heading of
// the same level or above.
std::string section(const std::string& page, const std::string& heading) {
  const std::size_t at = page.find("\n" + heading + "\n");
  if (at == std::string::npos) return {};
  const std::string level = heading.substr(0, heading.find(' ') + 1); // "# " or "## "
  std::size_t end = at + heading.size() + 2;
  for (;;) {
    end = page.find("\n#", end);
    if (end == std::string::npos) break;
    if (page.compare(end + 1, level.size(), level) == 0 || page.compare(end + 1, 2, "# ") == 0)
      break;
    ++end;
  }
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(Documentation, TheManPageHasASectionForEveryCommandNamingEachOfItsOptions) {
  const std::string tool = OCTAVO_TOOL_PATH;
  const std::string help = commandOutput(tool + " --help");
  const std::vector<std::string> commands = subcommands(help);
  ASSERT_FALSE(commands.empty()) << help;
  const std::string page = sourceFile("doc/octavo.1.scd");
  ASSERT_FALSE(page.empty());

  const std::string general = section(page, "# OPTIONS");
  for (const std::string& option : options(help))
    EXPECT_NE(general.find("*" + option + "*"), std::string::npos)
        << "octavo(1) OPTIONS lacks " << option;
  for (const std::string& command : commands) {
    const std::string text = section(page, "## " + command);
    EXPECT_FALSE(text.empty()) << "octavo(1) has no section ## " << command;
    if (text.empty()) continue;
    for (const std::string& option : options(commandOutput(tool + " " + command + " --help"))) {
      if (option == "-h" || option == "--help" || option == "--help-all") continue; // in OPTIONS
      EXPECT_NE(text.find("*" + option + "*"), std::string::npos)
          << "octavo(1) ## " << command << " lacks " << option;
    }
  }
}

TEST(Documentation, TheCompletionsOfferEveryCommandAndOption) {
  const std::string tool = OCTAVO_TOOL_PATH;
  const std::string help = commandOutput(tool + " --help");
  for (const char* script : {"doc/completion/octavo.bash", "doc/completion/_octavo"}) {
    const std::string completion = sourceFile(script);
    ASSERT_FALSE(completion.empty()) << script;
    for (const std::string& command : subcommands(help)) {
      EXPECT_NE(completion.find(command), std::string::npos) << script << " lacks " << command;
      for (const std::string& option : options(commandOutput(tool + " " + command + " --help"))) {
        if (option == "-h" || option == "--help-all") continue;
        EXPECT_NE(completion.find(option), std::string::npos)
            << script << ": " << command << " " << option;
      }
    }
  }
}

TEST(Documentation, TheReadersPageNamesEveryVariableABookReads) {
  std::set<std::string> variables;
  const std::regex getenv(R"re(getenv\("([A-Z_]+)"\))re");
  for (const char* folder : {"book", "reader", "toolkit", "platform", "host"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::string(OCTAVO_SOURCE_DIR) + "/" + folder)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      const std::string code{std::istreambuf_iterator<char>(in), {}};
      for (std::sregex_iterator m(code.begin(), code.end(), getenv), end; m != end; ++m)
        variables.insert((*m)[1]);
    }
  }
  ASSERT_TRUE(variables.count("TERM")) << "the sources were read";
  for (const Setting& s : settingsTable()) variables.insert(std::string(s.variable));
  const std::string environment = section(sourceFile("doc/octavo-book.1.scd"), "# ENVIRONMENT");
  ASSERT_FALSE(environment.empty());
  for (const std::string& v : variables)
    EXPECT_NE(environment.find("*" + v + "*"), std::string::npos) << "octavo-book(1) lacks " << v;
}

} // namespace
