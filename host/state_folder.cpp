// The XDG state folder of the terminal and script hosts.
#include "host/state_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/state_store.h"

namespace {
// A setting that is set, not empty, and an absolute path (the XDG rule: a relative one
// is ignored).
const char* absoluteSetting(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}
} // namespace

void useXdgStateFolder() {
  const char* home = absoluteSetting("HOME");
  std::filesystem::path folder;
  if (const char* state = absoluteSetting("XDG_STATE_HOME"))
    folder = std::filesystem::path(state) / "octavo";
  else if (home)
    folder = std::filesystem::path(home) / ".local" / "state" / "octavo";
  else
    return;
  // Messages name it as the user knows it: ~/.local/state/octavo.
  std::string shown = folder.string();
  if (home) {
    std::string prefix = home;
    if (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    if (prefix.size() > 1 && shown.compare(0, prefix.size() + 1, prefix + "/") == 0)
      shown = "~" + shown.substr(prefix.size());
  }
  stateStoreUseFolder(folder, shown);
}
