// The licences of Octavo and of what its static programs carry, as `octavo licences`
// shows them (doc/licences.txt, included into octavo at build time).
#pragma once

#include <string_view>

std::string_view licencesText();
