// The state store: where the reader's memory of a book (the place where it was left,
// its bookmarks) is kept between readings, one small text record per book, loaded and
// saved whole by name. Each host has its own: files in a folder the host chooses
// (terminal, key script, Windows console), the browser's local storage (web page).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// A record is a few lines; anything longer than this is not one of ours.
constexpr std::size_t MaxRecordBytes = 16384;

// The record kept under name, in text. False when there is none, or it cannot be read,
// or it is longer than MaxRecordBytes: the caller then starts without one.
bool loadRecord(std::string_view name, std::string& text);

// Keeps text under name, in place of what was there; a reader never finds half a
// record. False, with why ("~/.local/state/octavo: Permission denied"), when it cannot
// be kept.
bool saveRecord(std::string_view name, std::string_view text, std::string& why);

// The file store's folder, chosen by the host, and how messages name it (a path under
// the home folder as ~/...). Created when a record is first saved. An empty folder
// keeps nothing, as after a machine reset (tests choose a folder of their own).
void stateStoreUseFolder(const std::filesystem::path& folder, const std::string& shownName);

// Back to keeping nothing, as at power-on (machineReset).
void resetStateStore();
