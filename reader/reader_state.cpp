// The one instance of the reader's state record.
#include "reader/reader_state.h"

ReaderState state{};
