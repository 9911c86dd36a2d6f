// Parameterised tests named by their case: the case as GoogleTest prints it (its
// PrintTo), in the letters, digits and underscores a test name may hold, so that
// "Esc N q" runs as .../Esc_N_q rather than .../3.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// Letters and digits kept, every run of anything else one underscore, none at
// either end; "empty" for a text with no letter or digit.
std::string testNameFrom(std::string_view text);

struct CaseName {
  template <class Param> std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    return testNameFrom(::testing::PrintToString(info.param));
  }
};
