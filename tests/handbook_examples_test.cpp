// The handbook's examples, run: every example file it shows is written, every octavo
// command it shows is run in the same folder, in order, and what the command prints
// must be what the handbook says it prints. The handbook marks its examples with HTML
// comments, which a book leaves out, each just above the verbatim block it is about:
//   <!-- example file NAME -->        the block is the file NAME
//   <!-- example run -->              the block's "octavo ..." lines are commands, the
//                                     lines after each what it prints
//   <!-- example output: COMMAND -->  the block is what COMMAND prints (the handbook
//                                     shows the command in its text, or a part only)
//   <!-- example setup: COMMAND -->   a command run for the examples, with no block
// and the options "exit=N" (the exit code; 0 if not given), "wrap" (the block's
// lines that begin with a blank continue the line before, where a message is too
// long for the page) and "web" (the example makes web books, which an octavo built
// without emscripten, such as the sanitizer build's, cannot: it is then left out).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/tool_run.h"

namespace {

constexpr std::size_t Indent = 6; // the handbook's verbatim blocks: 4 blanks, 2 more to set in

struct Example {
  int line = 0; // of the marker in the handbook
  std::string kind, name, command;
  int exitCode = 0;
  bool wrap = false;
  bool web = false;
  std::vector<std::string> block;
};

std::vector<Example> examples(const std::vector<std::string>& handbook) {
  static const std::regex Marker(
      R"(<!-- example (file|run|output|setup)((?: [^ :]+)*)(?:: (.*))? -->)");
  std::vector<Example> found;
  for (std::size_t k = 0; k < handbook.size(); ++k) {
    std::smatch m;
    if (!std::regex_match(handbook[k], m, Marker)) continue;
    Example e;
    e.line = static_cast<int>(k + 1);
    e.kind = m[1];
    e.command = m[3];
    const std::string options = m[2];
    for (std::size_t at = 0; at < options.size();) {
      const std::size_t end = std::min(options.find(' ', at + 1), options.size());
      const std::string word = options.substr(at + 1, end - at - 1);
      if (word == "wrap")
        e.wrap = true;
      else if (word == "web")
        e.web = true;
      else if (word.starts_with("exit="))
        e.exitCode = std::stoi(word.substr(5));
      else
        e.name = word;
      at = end;
    }
    if (e.kind != "setup") {
      std::size_t j = k + 1;
      for (; j < handbook.size(); ++j) {
        const std::string& l = handbook[j];
        if (l.empty()) {
          e.block.emplace_back();
        } else if (l.compare(0, Indent, std::string(Indent, ' ')) == 0) {
          e.block.push_back(l.substr(Indent));
        } else {
          break;
        }
      }
      while (!e.block.empty() && e.block.back().empty()) e.block.pop_back();
      k = j - 1;
    }
    found.push_back(std::move(e));
  }
  return found;
}

std::string joined(const std::vector<std::string>& lines, bool wrap) {
  std::string text;
  for (const std::string& l : lines) {
    if (wrap && !l.empty() && l[0] == ' ' && !text.empty()) {
      text.back() = ' ';
      text += l.substr(l.find_first_not_of(' '));
    } else {
      text += l;
    }
    text += '\n';
  }
  return text;
}

TEST(Handbook, ExamplesPrintWhatTheHandbookSays) {
  const std::string handbook = std::string(OCTAVO_SOURCE_DIR) + "/books/handbook.md";
  const std::vector<Example> all = examples(textLines(readTextFile(handbook)));
  ASSERT_FALSE(all.empty()) << "no examples marked in " << handbook;
  ScratchFolder dir;
  const std::string bin = std::filesystem::path(OCTAVO_TOOL_PATH).parent_path().string();
  const auto run = [&](const std::string& command) {
    return runCommand("cd " + dir.path.string() + " && PATH=" + bin + ":$PATH; " + command);
  };
  // An octavo without the reader page says so when asked for a web book.
  writeTextFile(dir.path / "web-probe.md", "---\ntitle: Probe\n---\n\nText.\n");
  const bool makesWebBooks = run("octavo build web-probe.md --web -o web-probe.html").exitCode == 0;
  for (const Example& e : all) {
    SCOPED_TRACE("handbook.md:" + std::to_string(e.line));
    if (e.web && !makesWebBooks) {
      std::printf("handbook.md:%d: left out: this octavo was built without the reader page\n",
                  e.line);
      continue;
    }
    if (e.kind == "file") {
      ASSERT_FALSE(e.name.empty());
      writeTextFile(dir.path / e.name, joined(e.block, false));
    } else if (e.kind == "setup") {
      const CommandRun r = run(e.command);
      ASSERT_EQ(r.exitCode, 0) << r.output;
    } else if (e.kind == "output") {
      const CommandRun r = run(e.command);
      EXPECT_EQ(r.exitCode, e.exitCode) << e.command << "\n" << r.output;
      EXPECT_EQ(r.output, joined(e.block, e.wrap)) << e.command;
    } else {
      ASSERT_FALSE(e.block.empty());
      ASSERT_TRUE(e.block[0].starts_with("octavo ")) << "a run block begins with a command";
      for (std::size_t k = 0; k < e.block.size();) {
        const std::string command = e.block[k++];
        std::vector<std::string> said;
        while (k < e.block.size() && !e.block[k].starts_with("octavo "))
          said.push_back(e.block[k++]);
        const CommandRun r = run(command);
        EXPECT_EQ(r.exitCode, e.exitCode) << command << "\n" << r.output;
        EXPECT_EQ(r.output, joined(said, e.wrap)) << command;
      }
    }
  }
}

} // namespace
