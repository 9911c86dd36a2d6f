// Raw HTML in a Markdown source, which a book does not show: a line break tag, and a
// line of HTML with its tags taken out, leaving the text between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// <br>, <br/>, <br /> in any case.
bool isBreakTag(std::string_view tag);

// The line with every tag (<name ...>, </name>, <!...>, <?...?>) taken out; tagsAt
// gets the byte offset in line of each tag taken out.
std::string withoutTags(std::string_view line, std::vector<std::size_t>& tagsAt);
