// DOS file services on Windows. A name is a Windows path, typed in the PC's own
// characters (code page 437) and handed to the system as Unicode: drive letters,
// backslashes, UNC names and the devices (PRN, LPT1, NUL) mean what they mean there.
// A file that exists is written beside it and replaces it once complete (ReplaceFile,
// which keeps its attributes and security), as on Linux; a file not yet finished
// when the program ends is removed.
#include "platform/dos_files.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <string>

#include "platform/dos_file_writes.h"
#include "platform/runtime.h"

namespace {

constexpr UINT PcCodePage = 437;
constexpr std::size_t LongestName = 255; // of one name in a folder (NTFS, FAT's long names)

// The ordinary files being written and not yet closed or discarded (a new file, or
// the one beside the file it is to replace): removed however the program ends before
// they are finished (dosRemoveUnfinished).
struct Unfinished {
  bool used = false;
  bool beside = false; // beside an old file: always removed
  std::uint64_t volume = 0, index = 0;
  std::wstring path;
};
constexpr int UnfinishedSlots = 4;
Unfinished unfinished[UnfinishedSlots];
bool exitHandlerAdded = false;

std::wstring widePath(const char* name) {
  const int n = MultiByteToWideChar(PcCodePage, 0, name, -1, nullptr, 0);
  std::wstring wide(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
  if (n > 0) MultiByteToWideChar(PcCodePage, 0, name, -1, wide.data(), n);
  if (!wide.empty()) wide.pop_back(); // the terminating zero
  return wide;
}

// The attributes of what stands under the name; INVALID_FILE_ATTRIBUTES when nothing does.
DWORD attributesOf(const std::wstring& name) {
  return GetFileAttributesW(name.c_str());
}
bool isFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A CRT descriptor on a system handle, for the buffered writes the files share.
int descriptorOf(HANDLE handle, int flags) {
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

HANDLE openHandle(const std::wstring& name, DWORD access, DWORD disposition) {
  return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file a name leads to, its symbolic links followed, or the name itself.
std::wstring resolved(const std::wstring& name) {
  const HANDLE h =
      CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return name;
  wchar_t path[MAX_PATH * 4];
  const DWORD n = GetFinalPathNameByHandleW(h, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= MAX_PATH * 4) return name;
  return std::wstring(path, n);
}

std::string narrow(const std::wstring& wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), s.data(), n,
                        nullptr, nullptr);
  return s;
}
std::wstring wide(const std::string& utf8) {
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring w(n > 0 ? static_cast<std::size_t>(n) : 0, L'\0');
  if (n > 0)
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

// A new file beside `target`, to take its place once complete. -1 when the folder
// takes no new file.
int createBeside(const std::wstring& target, std::wstring& path) {
  const std::wstring::size_type slash = target.find_last_of(L"\\/:");
  const std::wstring folder = slash == std::wstring::npos ? L"" : target.substr(0, slash + 1);
  const std::wstring base = slash == std::wstring::npos ? target : target.substr(slash + 1);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::wstring name = folder + L"." + base + L".octavo-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(attempt);
    const HANDLE h = openHandle(name, GENERIC_WRITE, CREATE_NEW);
    if (h != INVALID_HANDLE_VALUE) {
      path = name;
      return descriptorOf(h, _O_WRONLY);
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return -1;
  }
  return -1;
}

void noteIdentity(DosFile& file) {
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle));
  file.regular = GetFileType(h) == FILE_TYPE_DISK;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info)) return;
  file.device = info.dwVolumeSerialNumber;
  file.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

// Whether the name is still the file that was opened (same volume and file index).
bool sameFile(const std::wstring& path, std::uint64_t volume, std::uint64_t index) {
  const HANDLE h =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  const std::uint64_t now =
      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return known && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
         info.dwVolumeSerialNumber == volume && now == index;
}

int noteUnfinished(const DosFile& file, bool beside) {
  for (int k = 0; k < UnfinishedSlots; ++k) {
    Unfinished& u = unfinished[k];
    if (u.used) continue;
    u = Unfinished{true, beside, file.device, file.inode, wide(file.path)};
    if (!exitHandlerAdded) {
      addExitHandler(dosRemoveUnfinished);
      exitHandlerAdded = true;
    }
    return k;
  }
  return -1;
}

void finished(DosFile& file) {
  if (file.unfinishedSlot >= 0) unfinished[file.unfinishedSlot].used = false;
  file.unfinishedSlot = -1;
}

// Takes the old file's place: ReplaceFile keeps the old one's attributes; where it
// cannot (another volume's rules), a plain move over it.
bool replaceInto(const std::wstring& beside, const std::wstring& target) {
  if (ReplaceFileW(target.c_str(), beside.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                   nullptr, nullptr))
    return true;
  return MoveFileExW(beside.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace

bool dosOpenRead(const char* name, DosFile& file) {
  file = DosFile{};
  const std::wstring path = widePath(name);
  if (isFolder(attributesOf(path))) return false;
  file.handle = descriptorOf(openHandle(path, GENERIC_READ, OPEN_EXISTING), _O_RDONLY);
  if (file.handle < 0) {
    file = DosFile{};
    return false;
  }
  noteIdentity(file);
  return true;
}

bool dosExists(const char* name) {
  const DWORD a = attributesOf(widePath(name));
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool dosCreate(const char* name, DosFile& file) {
  file = DosFile{};
  file.glyphs = dosTextGlyphs();
  const std::wstring path = widePath(name);
  const DWORD a = attributesOf(path);
  if (isFolder(a)) return false;
  if (a != INVALID_FILE_ATTRIBUTES) {
    const HANDLE probe = openHandle(path, GENERIC_WRITE, OPEN_EXISTING);
    if (probe == INVALID_HANDLE_VALUE) return false; // read-only, or a running program
    const bool disk = GetFileType(probe) == FILE_TYPE_DISK;
    CloseHandle(probe);
    if (disk) {
      const std::wstring target = resolved(path);
      std::wstring beside;
      const int fd = createBeside(target, beside);
      if (fd < 0) {
        // A folder that takes no new file: written where it is, the old file would be
        // lost to an Esc or a failed write.
        file.notReplaceable = true;
        return false;
      }
      file.handle = fd;
      file.path = narrow(beside);
      file.replaces = narrow(target);
      noteIdentity(file);
      file.unfinishedSlot = noteUnfinished(file, true);
      return true;
    }
  }
  file.handle = descriptorOf(openHandle(path, GENERIC_WRITE, CREATE_ALWAYS), _O_WRONLY);
  if (file.handle < 0) return false;
  noteIdentity(file);
  file.path = narrow(resolved(path));
  if (file.regular) file.unfinishedSlot = noteUnfinished(file, false);
  return true;
}

void resetFiles() {
  dosSetTextGlyphs(nullptr);
  for (Unfinished& u : unfinished) u.used = false;
  exitHandlerAdded = false;
}

bool dosClose(DosFile& file) {
  if (file.handle < 0) return false;
  bool ok = dosFinishWrites(file);
  if (!file.replaces.empty() && _commit(file.handle) != 0) ok = false;
  if (_close(file.handle) != 0) ok = false;
  file.handle = -1;
  file.buffer = nullptr;
  file.bufferSize = 0;
  file.buffered = 0;
  finished(file);
  if (!file.replaces.empty()) {
    const std::wstring beside = wide(file.path);
    if (ok && replaceInto(beside, wide(file.replaces))) {
      file.path = file.replaces;
    } else {
      DeleteFileW(beside.c_str());
      ok = false;
    }
    file.replaces.clear();
  }
  return ok;
}

bool dosDelete(const char* name) {
  return DeleteFileW(widePath(name).c_str()) != 0;
}

void dosDiscard(DosFile& file) {
  finished(file);
  if (file.handle >= 0) _close(file.handle);
  file.handle = -1;
  file.buffer = nullptr;
  file.bufferSize = 0;
  file.buffered = 0;
  file.pendingCr = false;
  if (!file.regular || file.path.empty()) return;
  if (!file.replaces.empty()) {
    DeleteFileW(wide(file.path).c_str()); // the new file beside; the old one was never touched
    file.replaces.clear();
    return;
  }
  if (sameFile(wide(file.path), file.device, file.inode)) DeleteFileW(wide(file.path).c_str());
}

void dosRemoveUnfinished() {
  for (Unfinished& u : unfinished) {
    if (!u.used) continue;
    u.used = false;
    if (u.beside || sameFile(u.path, u.volume, u.index)) DeleteFileW(u.path.c_str());
  }
}
