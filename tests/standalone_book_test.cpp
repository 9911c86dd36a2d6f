// Book executables and octavo need nothing at run time but the kernel: no program
// loader, no shared library, nothing stripped out of a book that it needs; and a book
// started in an empty root directory shows the same screens and writes the same file
// as on this system. (The sanitizer build links dynamically; these tests skip there.)
#include <elf.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr bool StaticPrograms = OCTAVO_STATIC_PROGRAMS;
constexpr int ChrootRefused = 125; // the child's exit code when it may not change its root

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// What a program's ELF headers say it needs before it runs, and whether it carries
// symbols.
struct ElfFacts {
  bool valid = false;
  bool interpreter = false; // PT_INTERP: started by a program loader
  bool dynamic = false;     // PT_DYNAMIC: links shared libraries
  bool symbols = false;     // a .symtab section
};

ElfFacts elfFacts(const std::string& bytes) {
  ElfFacts f;
  Elf64_Ehdr eh;
  if (bytes.size() < sizeof eh) return f;
  std::memcpy(&eh, bytes.data(), sizeof eh);
  if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64) return f;
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph;
    const std::size_t at = eh.e_phoff + i * std::size_t{eh.e_phentsize};
    if (at + sizeof ph > bytes.size()) return f;
    std::memcpy(&ph, bytes.data() + at, sizeof ph);
    f.interpreter |= ph.p_type == PT_INTERP;
    f.dynamic |= ph.p_type == PT_DYNAMIC;
  }
  for (unsigned i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh;
    const std::size_t at = eh.e_shoff + i * std::size_t{eh.e_shentsize};
    if (at + sizeof sh > bytes.size()) return f;
    std::memcpy(&sh, bytes.data() + at, sizeof sh);
    f.symbols |= sh.sh_type == SHT_SYMTAB;
  }
  f.valid = true;
  return f;
}

const char* const Source = "---\n"
                           "title: Anywhere\n"
                           "info: [A book in an empty root]\n"
                           "output: file\n"
                           "---\n"
                           "# One\n"
                           "\n"
                           "The first section, with a line to find: needle.\n"
                           "\n"
                           "# Two\n"
                           "\n"
                           "The second section.\n";

// Leafs, finds, opens the menu and the Info box, writes the whole book to a file, and
// ends with Q.
const char* const Keys = "Down PgDn End Home F \"needle\" Enter M Down Enter I Esc "
                         "T W \"out.txt\" Enter Alt-C q";

class StandaloneBook : public ::testing::Test {
protected:
  void SetUp() override {
    char name[] = "/tmp/octavo_standalone_XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir = name;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Builds the book with octavo into dir/name.
  void buildBook(const fs::path& book) {
    writeFile(dir / "book.md", Source);
    const std::string command = std::string(OCTAVO_TOOL_PATH) + " build " +
                                (dir / "book.md").string() + " -o " + book.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  fs::path dir;
};

TEST_F(StandaloneBook, OctavoTheReaderAndABookNeedNoLoaderAndBooksCarryNoSymbols) {
  if (!StaticPrograms) GTEST_SKIP() << "this build links the programs dynamically (sanitizers)";
  buildBook(dir / "book");
  struct Program {
    fs::path path;
    bool stripped;
  };
  const Program programs[] = {
      {OCTAVO_TOOL_PATH, false}, {OCTAVO_READER_PATH, true}, {dir / "book", true}};
  for (const Program& p : programs) {
    const ElfFacts f = elfFacts(readFile(p.path));
    ASSERT_TRUE(f.valid) << p.path;
    EXPECT_FALSE(f.interpreter) << p.path << " is started by a program loader";
    EXPECT_FALSE(f.dynamic) << p.path << " links shared libraries";
    if (p.stripped) {
      EXPECT_FALSE(f.symbols) << p.path << " carries its symbol table";
    }
  }
}

// Runs the book with the key script, its screens into screens and its files into its
// working directory: in root (as the root directory) when root is given, else in cwd.
// Returns the exit code, or ChrootRefused.
int runBook(const fs::path& program, const fs::path& cwd, const fs::path& root) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::string screens =
        "OCTAVO_SCREEN=" + (root.empty() ? (cwd / "screens").string() : "/screens");
    std::string script = std::string("OCTAVO_SCRIPT=") + Keys;
    char* env[] = {script.data(), screens.data(), nullptr};
    if (!root.empty()) {
      if (chdir(root.c_str()) != 0) _exit(126);
      if (chroot(".") != 0) {
        // Not root: a user namespace of one's own may still change its root.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (errno != EPERM || unshare(CLONE_NEWUSER) != 0) _exit(ChrootRefused);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        if (chroot(".") != 0) _exit(ChrootRefused);
      }
      char* argv[] = {const_cast<char*>("/book"), nullptr};
      execve("/book", argv, env);
    } else {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
      execve(program.c_str(), argv, env);
    }
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(StandaloneBook, ShowsTheSameScreensInAnEmptyRootDirectory) {
  if (!StaticPrograms) GTEST_SKIP() << "this build links the programs dynamically (sanitizers)";
  const fs::path here = dir / "here", root = dir / "root";
  fs::create_directories(here);
  fs::create_directories(root);
  buildBook(root / "book"); // the root holds nothing but the book

  ASSERT_EQ(runBook(root / "book", here, {}), 0);
  const int rc = runBook({}, {}, root);
  if (rc == ChrootRefused)
    GTEST_SKIP() << "this user may not change the root directory (not root, no user namespaces)";
  ASSERT_EQ(rc, 0) << "the book in an empty root directory";

  const std::string expected = readFile(here / "screens");
  ASSERT_NE(expected.find("needle"), std::string::npos) << "the script found the line";
  EXPECT_EQ(readFile(root / "screens"), expected);
  const std::string exported = readFile(here / "out.txt");
  ASSERT_NE(exported.find("The second section."), std::string::npos) << exported;
  EXPECT_EQ(readFile(root / "out.txt"), exported);
}

} // namespace
