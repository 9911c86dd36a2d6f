// The keys at a glance: F1 on the page opens a pop-up with the page's keys.
#pragma once

// Shows the pop-up over the page until Esc, Enter or F1, then puts back the screen
// under it. Called by the F1 key of the command loop.
void showKeyHelp();
