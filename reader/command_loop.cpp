// The command loop (not yet built: reads keys until Q).
#include "reader/command_loop.h"

#include "reader/reader_state.h"
#include "toolkit/keyboard.h"

void runCommandLoop() {
  do {
    std::uint8_t key = readKey();
    if (key >= 'a' && key <= 'z') key = static_cast<std::uint8_t>(key - 32);
    state.lastKey = key;
  } while (extendedKey || state.lastKey != 'Q');
}
