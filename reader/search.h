// Search: find a text in the whole book or the current section, letter case ignored,
// and repeat the search from after the last match.
#pragma once

void findText();
