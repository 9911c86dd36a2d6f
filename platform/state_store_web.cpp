// The state store in the browser: each record in the page's local storage, under the
// record's name. Where the browser refuses storage (a private window, some file://
// pages) the page keeps the records while it is open and says so once itself.
#include "platform/state_store.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, pageRecordLength, (const char* name), {
  return lengthBytesUTF8(Module.octavoPage.loadRecord(UTF8ToString(name)));
});
EM_JS(void, pageRecordText, (const char* name, char* out, int size), {
  stringToUTF8(Module.octavoPage.loadRecord(UTF8ToString(name)), out, size);
});
EM_JS(int, pageSaveRecord, (const char* name, const char* text), {
  return Module.octavoPage.saveRecord(UTF8ToString(name), UTF8ToString(text)) ? 1 : 0;
});
// clang-format on

void resetStateStore() {}

// The page keeps records in its own storage: there is no folder to choose.
void stateStoreUseFolder(const std::filesystem::path&, const std::string&) {}

bool loadRecord(std::string_view name, std::string& text) {
  text.clear();
  const std::string key(name);
  const int length = pageRecordLength(key.c_str());
  if (length <= 0 || static_cast<std::size_t>(length) > MaxRecordBytes) return false;
  text.resize(static_cast<std::size_t>(length) + 1);
  pageRecordText(key.c_str(), text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return true;
}

bool saveRecord(std::string_view name, std::string_view text, std::string& why) {
  const std::string key(name), value(text);
  if (pageSaveRecord(key.c_str(), value.c_str())) return true;
  why = "the browser keeps nothing for this page";
  return false;
}
