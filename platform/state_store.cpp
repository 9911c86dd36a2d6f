// The file store: one file per record, named by the record's name, in the folder the
// host chose. A record is written to a new file beside the old one and renamed over
// it only once complete, so a crash or a full disk leaves the old record, never half
// a new one. Written with the C and C++ libraries only, so that every native host
// (the Windows console's too) keeps its records the same way.
#include "platform/state_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

std::filesystem::path folder;
std::string shownFolder;

std::string reason(int error) {
  return std::strerror(error);
}

std::filesystem::path recordPath(std::string_view name) {
  return folder / (std::string(name) + ".state");
}

// Writes text to path and closes it: false with errno's reason when any step fails.
bool writeWhole(const std::filesystem::path& path, std::string_view text, std::string& why) {
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  if (!f) {
    why = reason(errno);
    return false;
  }
  const bool written =
      std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
  const int writeError = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    why = reason(written ? errno : writeError);
    return false;
  }
  return true;
}

} // namespace

void resetStateStore() {
  folder.clear();
  shownFolder.clear();
}

void stateStoreUseFolder(const std::filesystem::path& path, const std::string& shownName) {
  folder = path;
  shownFolder = shownName.empty() ? path.string() : shownName;
}

bool loadRecord(std::string_view name, std::string& text) {
  text.clear();
  if (folder.empty()) return false;
  std::FILE* f = std::fopen(recordPath(name).string().c_str(), "rb");
  if (!f) return false;
  char buffer[4096];
  std::size_t n = 0;
  while (text.size() <= MaxRecordBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    text.append(buffer, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || text.size() > MaxRecordBytes) {
    text.clear();
    return false;
  }
  return true;
}

bool saveRecord(std::string_view name, std::string_view text, std::string& why) {
  if (folder.empty()) return true; // nothing is kept, and nothing is lost by that
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    why = shownFolder + ": " + error.message();
    return false;
  }
  const std::filesystem::path path = recordPath(name);
  // Beside the old record, under a name of this save's own: two readers saving at
  // once each rename a whole record of theirs.
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  std::filesystem::path fresh = path;
  fresh += "." + std::to_string(stamp) + ".new";
  std::string writeWhy;
  if (!writeWhole(fresh, text, writeWhy)) {
    std::filesystem::remove(fresh, error);
    why = shownFolder + ": " + writeWhy;
    return false;
  }
  std::filesystem::rename(fresh, path, error);
  if (error) {
    const std::string renameWhy = error.message();
    std::filesystem::remove(fresh, error);
    why = shownFolder + ": " + renameWhy;
    return false;
  }
  return true;
}
