// Where the terminal and script hosts keep the reader's memory of each book: the
// folder octavo under $XDG_STATE_HOME, by default ~/.local/state/octavo.
#pragma once

// Chooses that folder for the state store (platform/state_store.h). Without a home
// folder to put it in, nothing is kept.
void useXdgStateFolder();
