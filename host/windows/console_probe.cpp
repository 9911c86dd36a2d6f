// A test's helper, not part of any book: runs a book in this console and writes what
// the console was like before and after it, so that a test can see that the book gave
// the console back as it found it, however it ended.
//   console-probe FILE BOOK.exe
// Writes a mark line on the screen, then the book runs (Ctrl-C and Ctrl-Break are the
// book's: this program ignores them); FILE receives the console's input and output
// modes and its screen buffer's size before and after, the book's exit code, and the
// text the active screen buffer holds on the mark's row afterwards.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct ConsoleLook {
  DWORD inMode = 0, outMode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info{};
};

ConsoleLook look() {
  ConsoleLook l;
  GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &l.inMode);
  GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &l.outMode);
  GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &l.info);
  return l;
}

void write(std::FILE* f, const char* when, const ConsoleLook& l) {
  std::fprintf(f, "%s in=%lx out=%lx size=%dx%d\n", when, l.inMode, l.outMode, l.info.dwSize.X,
               l.info.dwSize.Y);
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  // A handler of its own, not the ignore flag, which the book would inherit.
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
  DWORD written = 0;
  WriteConsoleW(GetStdHandle(STD_OUTPUT_HANDLE), L"OCTAVO-MARK\r\n", 13, &written, nullptr);
  const ConsoleLook before = look();
  const SHORT markRow = static_cast<SHORT>(before.info.dwCursorPosition.Y - 1);

  std::string command = std::string("\"") + argv[2] + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  DWORD code = 9999;
  if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    WaitForSingleObject(process.hProcess, INFINITE);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }

  const ConsoleLook after = look();
  // The screen buffer the console shows now, whichever handle this program was given.
  const HANDLE shown =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  wchar_t text[12] = {};
  DWORD got = 0;
  ReadConsoleOutputCharacterW(shown, text, 11, COORD{0, markRow}, &got);

  std::FILE* f = std::fopen(argv[1], "w");
  if (!f) return 2;
  write(f, "before", before);
  std::fprintf(f, "exit=%lu\n", code);
  write(f, "after", after);
  std::fputs("mark=", f);
  for (DWORD i = 0; i < got; ++i) std::fputc(text[i] < 128 ? static_cast<char>(text[i]) : '?', f);
  std::fputc('\n', f);
  return std::fclose(f) == 0 ? 0 : 2;
}
