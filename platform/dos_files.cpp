// DOS file services on the real file system.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dos_file_writes.h"
#include "platform/runtime.h"

namespace {

// The ordinary files being written and not yet closed or discarded: a new file, or
// the hidden file beside the one it is to replace. However the program ends before
// they are finished, they are removed (dosRemoveUnfinished). Plain arrays, so that a
// signal handler can read them.
struct Unfinished {
  volatile std::sig_atomic_t used = 0;
  bool beside = false; // the hidden file beside an old one: always removed
  dev_t device = 0;    // a new file: removed only while it is still this one
  ino_t inode = 0;
  char path[PATH_MAX] = {};
};
constexpr int UnfinishedSlots = 4;
Unfinished unfinished[UnfinishedSlots];
bool exitHandlerAdded = false;

// Keeps the file's path for removal until it is finished; the slot, or -1 when every
// slot is taken (such a file is still removed by a discard, not by a signal).
int noteUnfinished(const DosFile& file, bool beside) {
  if (file.path.size() >= PATH_MAX) return -1;
  for (int k = 0; k < UnfinishedSlots; ++k) {
    Unfinished& u = unfinished[k];
    if (u.used) continue;
    std::memcpy(u.path, file.path.c_str(), file.path.size() + 1);
    u.beside = beside;
    u.device = static_cast<dev_t>(file.device);
    u.inode = static_cast<ino_t>(file.inode);
    u.used = 1;
    if (!exitHandlerAdded) {
      addExitHandler(dosRemoveUnfinished);
      exitHandlerAdded = true;
    }
    return k;
  }
  return -1;
}

void finished(DosFile& file) {
  if (file.unfinishedSlot >= 0) unfinished[file.unfinishedSlot].used = 0;
  file.unfinishedSlot = -1;
}

// Opens without waiting (O_NONBLOCK), which also keeps later writes from waiting for
// a device or pipe that takes nothing (platform/device_write.h).
int openNow(const char* name, int flags) {
  return ::open(name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
}

// The file a name leads to, its symbolic links followed, or the name itself.
std::string resolved(const char* name) {
  char* real = ::realpath(name, nullptr);
  if (!real) return name;
  std::string path = real;
  std::free(real);
  return path;
}

// A new file beside the ordinary file `target`, with its mode (and its owner and
// group where that may be set), to be renamed over it once it is complete: hidden,
// named after the target, with as much of the target's name as the folder's longest
// name leaves room for. Returns the handle, or -1 when the folder takes no new file.
int createBeside(const std::string& target, const struct stat& st, std::string& path) {
  constexpr std::string_view Tail = ".octavo-XXXXXX";
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  const std::size_t room = (longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX) - 1 -
                           Tail.size(); // the leading "." and the tail
  if (base.size() > room) base.resize(room);
  std::string pattern = folder + "." + base + std::string(Tail);
  const int handle = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (handle < 0) return -1;
  if (::fchown(handle, st.st_uid, st.st_gid) != 0) {
    // not the owner's to give: the new file is the user's own
  }
  ::fchmod(handle, st.st_mode & 07777);
  path = pattern;
  return handle;
}

void noteIdentity(DosFile& file) {
  struct stat st {};
  if (::fstat(file.handle, &st) != 0) return;
  file.regular = S_ISREG(st.st_mode);
  file.device = static_cast<std::uint64_t>(st.st_dev);
  file.inode = static_cast<std::uint64_t>(st.st_ino);
}

} // namespace

bool dosOpenRead(const char* name, DosFile& file) {
  file = DosFile{};
  file.handle = openNow(name, O_RDONLY);
  if (file.handle < 0) return false;
  struct stat st {};
  if (::fstat(file.handle, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(file.handle);
    file = DosFile{};
    return false;
  }
  noteIdentity(file);
  return true;
}

bool dosExists(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool dosCreate(const char* name, DosFile& file) {
  file = DosFile{};
  file.glyphs = dosTextGlyphs();
  struct stat st {};
  if (::stat(name, &st) == 0 && S_ISREG(st.st_mode)) {
    // An ordinary file stays as it is until the new one is complete. It must be one
    // the user may write (and not a running program).
    const int probe = openNow(name, O_WRONLY);
    if (probe < 0) return false;
    ::close(probe);
    const std::string target = resolved(name);
    std::string beside;
    const int handle = createBeside(target, st, beside);
    if (handle < 0) {
      // A folder that takes no new file (not the user's to write, no free inodes):
      // written where it is, the old file would be lost to an Esc or a failed write.
      file.notReplaceable = true;
      return false;
    }
    file.handle = handle;
    file.path = beside;
    file.replaces = target;
    noteIdentity(file);
    file.unfinishedSlot = noteUnfinished(file, true);
    return true;
  }
  file.handle = openNow(name, O_WRONLY | O_CREAT | O_TRUNC);
  if (file.handle < 0) return false;
  noteIdentity(file);
  file.path = resolved(name);
  if (file.regular) file.unfinishedSlot = noteUnfinished(file, false);
  return true;
}

void resetFiles() {
  dosSetTextGlyphs(nullptr);
  for (Unfinished& u : unfinished) u.used = 0;
  exitHandlerAdded = false;
}

bool dosClose(DosFile& file) {
  if (file.handle < 0) return false;
  bool ok = dosFinishWrites(file);
  if (!file.replaces.empty() && ::fsync(file.handle) != 0) ok = false;
  if (::close(file.handle) != 0) ok = false;
  file.handle = -1;
  file.buffer = nullptr;
  file.bufferSize = 0;
  file.buffered = 0;
  finished(file);
  if (!file.replaces.empty()) {
    // Complete: it takes the old file's place. Not complete: the old file stays.
    if (ok && ::rename(file.path.c_str(), file.replaces.c_str()) == 0) {
      file.path = file.replaces;
    } else {
      ::unlink(file.path.c_str());
      ok = false;
    }
    file.replaces.clear();
  }
  return ok;
}

bool dosDelete(const char* name) {
  return ::unlink(name) == 0;
}

void dosDiscard(DosFile& file) {
  finished(file);
  if (file.handle >= 0) ::close(file.handle);
  file.handle = -1;
  file.buffer = nullptr;
  file.bufferSize = 0;
  file.buffered = 0;
  file.pendingCr = false;
  if (!file.regular || file.path.empty()) return;
  if (!file.replaces.empty()) {
    ::unlink(file.path.c_str()); // the new file beside; the old one was never touched
    file.replaces.clear();
    return;
  }
  struct stat st {};
  if (::stat(file.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (static_cast<std::uint64_t>(st.st_dev) == file.device &&
      static_cast<std::uint64_t>(st.st_ino) == file.inode)
    ::unlink(file.path.c_str());
}

void dosRemoveUnfinished() {
  for (Unfinished& u : unfinished) {
    if (!u.used) continue;
    u.used = 0;
    struct stat st {};
    if (u.beside || (::stat(u.path, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == u.device &&
                     st.st_ino == u.inode))
      ::unlink(u.path);
  }
}
