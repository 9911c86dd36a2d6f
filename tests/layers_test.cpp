// The layers form a line: each folder includes only the folders below it, as
// doc/architecture.md draws them. A new include across the line fails here, with the
// file and the line that made it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
  const char* folder;
  std::set<std::string> mayInclude; // besides itself
};

// Who may include whom. The one arrow up is book/ to reader/: a stored line is expanded
// with the reader's state record at hand, as the program was designed. A host's main
// starts the reader, so host/ may include reader/startup.h and nothing else of it.
const std::vector<Layer> Layers = {
    {"platform", {}},
    {"toolkit", {"platform"}},
    {"book", {"toolkit", "reader"}},
    {"reader", {"book", "toolkit", "platform"}},
    {"host", {"platform", "book", "reader"}},
    {"authoring", {"book", "host"}},
};

// Includes up the line that are allowed by name, with why.
const std::set<std::string> AllowedUp = {
    "book/expand_line.cpp -> reader/reader_state.h", // expandLine reads the state record
};

bool readerIncludeAllowedInHost(const fs::path& file, const std::string& header) {
  const std::string name = file.filename().string();
  return header == "reader/startup.h" && name.size() >= 8 &&
         name.compare(name.size() - 8, 8, "main.cpp") == 0;
}

TEST(Layers, EachFolderIncludesOnlyTheFoldersBelowIt) {
  const fs::path top = OCTAVO_SOURCE_DIR;
  const std::regex include(R"re(^\s*#\s*include\s+"([a-z_]+)/([^"]+)")re");
  std::vector<std::string> faults;
  for (const Layer& layer : Layers) {
    for (const auto& entry : fs::recursive_directory_iterator(top / layer.folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path());
      std::string line;
      int number = 0;
      while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string folder = m[1];
        const std::string header = folder + "/" + m[2].str();
        if (folder == layer.folder) continue;
        const std::string rel = fs::relative(entry.path(), top).string();
        bool allowed = layer.mayInclude.count(folder) != 0;
        if (allowed && std::string(layer.folder) == "book" && folder == "reader")
          allowed = AllowedUp.count(rel + " -> " + header) != 0;
        if (allowed && std::string(layer.folder) == "host" && folder == "reader")
          allowed = readerIncludeAllowedInHost(entry.path(), header);
        if (!allowed) faults.push_back(rel + ":" + std::to_string(number) + ": " + header);
      }
    }
  }
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string all;
    for (const std::string& f : faults) all += f + "\n";
    return all;
  }();
}

} // namespace
