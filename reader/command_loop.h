// The command loop: one key at a time, dispatched through the key tables, until Q.
#pragma once

void runCommandLoop();
