// The bookmarks pop-up: B on the page lists the book's bookmarks in a framed box in
// the Info box's colours, centred on the screen, and lets the reader go to one, add
// the line at the top of the page, or remove one.
#pragma once

// Shows the pop-up until Esc (the page stays) or Enter (the page goes to the chosen
// bookmark, a jump Backspace comes back from); the screen under it comes back as it
// was. Called by the B key of the command loop.
void showBookmarks();
