// octavo: the authoring tool. Writes books into a copy of the prebuilt reader.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "authoring/book_blocks.h"
#include "book/book_header.h"
#include "book/text_block.h"

namespace {

bool readFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int usage() {
  std::fputs("usage: octavo link --reader READER --header H --text T -o OUT\n", stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command != "link") return usage();
  std::string reader, header, text, out;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--reader") reader = argv[i + 1];
    else if (opt == "--header") header = argv[i + 1];
    else if (opt == "--text") text = argv[i + 1];
    else if (opt == "-o") out = argv[i + 1];
    else return usage();
  }
  if (reader.empty() || header.empty() || text.empty() || out.empty()) return usage();
  std::vector<std::uint8_t> program;
  BookBlocks blocks;
  if (!readFile(reader, program) || !readFile(header, blocks.header) || !readFile(text, blocks.text)) {
    std::fputs("octavo: cannot read the reader or the blocks\n", stderr);
    return 2;
  }
  if (blocks.text.size() < TextBlockSize) blocks.text.resize(TextBlockSize, ' ');
  std::string error;
  if (!writeBlocksIntoProgram(program, blocks, error)) {
    std::fprintf(stderr, "octavo: %s\n", error.c_str());
    return 1;
  }
  if (!writeFile(out, program)) {
    std::fprintf(stderr, "octavo: cannot write %s\n", out.c_str());
    return 2;
  }
  return 0;
}
