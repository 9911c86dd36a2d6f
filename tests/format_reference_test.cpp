// The format's reference, octavo(1)'s BOOK SOURCE FORMAT section, and the text of
// `octavo build --help` made from it, name every front-matter key with the limits,
// ranges and defaults the tool enforces (authoring/book_format.h, book/), and no
// figure of their own.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "authoring/book_format.h"
#include "book/text_block.h"

namespace {

// Holds the written reference to the constants the tool is compiled with. The section is fetched
// twice, from the man page source and from the output of the built tool's help, and both texts go
// through expectKeysAndFigures. That function reads the example front matter into comments by key,
// compares their numbers with the key tables, then looks for the body limits as phrases. A last
// test compares the figures of the two texts with each other. A section that cannot be found comes
// back empty, and the tests assert against that first.
std::string sourceFile(const std::string& name) {
  std::ifstream in(std::string(OCTAVO_SOURCE_DIR) + "/" + name);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Collects standard output in blocks until fread returns 0. If popen fails the result is empty,
// which helpSection turns into an empty section.
std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// The page's section, from its heading to the next.
std::string manSection() {
  const std::string page = sourceFile("doc/octavo.1.scd");
  const std::size_t at = page.find("\n# BOOK SOURCE FORMAT\n");
  if (at == std::string::npos) return {};
  // The search starts past the newline that opens this heading, or it would find the heading
  // itself. Subheadings with "##" do not match "\n# " and stay in the section. With no later
  // heading, find gives npos and substr stops at the end of the page.
  return page.substr(at + 1, page.find("\n# ", at + 1) - at);
}

// The help's text of the format, from its heading on.
std::string helpSection() {
  const std::string help = commandOutput(std::string(OCTAVO_TOOL_PATH) + " build --help");
  const std::size_t at = help.find("BOOK SOURCE FORMAT");
  return at == std::string::npos ? std::string() : help.substr(at);
}

// 16800 as "16,800", as the reference writes figures of five digits.
std::string figure(std::size_t n) {
  std::string s = std::to_string(n);
  // Works from the right, so a comma put in does not shift the places still to come. For 16800, k
  // is 5 and the comma goes in at 2; k is then 2 and the loop ends.
  for (std::size_t k = s.size(); k > 3; k -= 3) s.insert(k - 3, ",");
  return s;
}

// The page and the help may break a phrase across lines; with each run of white space as one
// blank, it can still be found.
std::string oneLine(const std::string& text) {
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

// A multiset ignores order but counts repeats: "0 to 10 (default 0)" gives 0, 0 and 10. Only runs
// of digits are read, so a figure with a comma would count as two numbers.
std::multiset<long> numbersIn(const std::string& text) {
  std::multiset<long> numbers;
  const std::regex number("[0-9]+");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it)
    numbers.insert(std::stol(it->str()));
  return numbers;
}

// The comments of the example front matter, by key: "title: A Short Book  # required;
// at most 30 characters", with the comment lines under a key that has a list.
std::map<std::string, std::string> exampleComments(const std::string& section) {
  std::map<std::string, std::string> comments;
  std::istringstream in(section);
  std::string line, key;
  bool inBlock = false;
  const std::regex keyLine("\\s*([a-z-]+):[^#]*#(.*)");
  const std::regex listLine("\\s*-[^#]*(#(.*))?");
  std::smatch m;
  while (std::getline(in, line)) {
    // The test against npos must come first: substr throws when it starts beyond the end, as it
    // would for a blank line.
    if (line.find_first_not_of(' ') != std::string::npos &&
        line.substr(line.find_first_not_of(' ')) == "---") {
      // The first "---" opens the front matter and the second ends the reading, so the body of the
      // example is not taken for keys.
      if (inBlock) break;
      inBlock = true;
      continue;
    }
    if (!inBlock) continue;
    if (std::regex_match(line, m, keyLine)) {
      key = m[1];
      comments[key] = m[2];
    } else if (std::regex_match(line, m, listLine) && !key.empty()) {
      // m[2] is empty when a list line has no comment, so nothing is added then.
      comments[key] += m[2];
    } else {
      ADD_FAILURE() << "a line of the example front matter that is no key: " << line;
    }
  }
  return comments;
}

// Checks both ways: a key shown must be known, and a key in the tables must be shown. It returns
// void because the ASSERT macros leave the function with a plain return.
void expectKeysAndFigures(const std::string& section, const std::string& where) {
  ASSERT_FALSE(section.empty()) << where << " has no BOOK SOURCE FORMAT";
  const std::map<std::string, std::string> comments = exampleComments(section);
  std::set<std::string> known(std::begin(FrontMatterKeys), std::end(FrontMatterKeys));
  for (const auto& [key, comment] : comments)
    EXPECT_TRUE(known.count(key)) << where << " shows a key the format does not have: " << key;

  auto expectExample = [&](const std::string& key, const std::multiset<long>& figures,
                           const std::vector<std::string>& phrases) {
    const auto c = comments.find(key);
    // Leaves only the lambda, before c is dereferenced, so the remaining keys are still checked.
    ASSERT_NE(c, comments.end()) << where << ": the example front matter lacks " << key;
    // The sets must be equal, so a stray number in a comment fails as much as a missing one. The
    // phrases then tie the numbers to their meaning.
    EXPECT_EQ(numbersIn(c->second), figures) << where << ", " << key << ":" << c->second;
    for (const std::string& phrase : phrases)
      EXPECT_NE(oneLine(c->second).find(phrase), std::string::npos)
          << where << ", " << key << ": \"" << phrase << "\" not in:" << c->second;
  };
  for (const TextKey& k : {TitleKey, TitleLinesKey, InfoKey}) {
    // Zero lines marks a key whose only limit is its length; the others state two figures.
    if (k.lines == 0)
      expectExample(k.name, {static_cast<long>(k.chars)},
                    {"at most " + std::to_string(k.chars) + " characters"});
    else
      expectExample(
          k.name, {static_cast<long>(k.lines), static_cast<long>(k.chars)},
          {"at most " + std::to_string(k.lines) + " lines of at most " + std::to_string(k.chars)});
  }
  // A default equal to a bound is expected twice, as the comment writes it twice.
  for (const NumberKey& k : NumberKeys)
    expectExample(k.name, {k.low, k.high, k.byDefault},
                  {std::to_string(k.low) + " to " + std::to_string(k.high),
                   "(default " + std::to_string(k.byDefault) + ")"});
  std::vector<std::string> choices;
  for (const OutputChoice& c : OutputChoices) choices.push_back(c.name);
  choices.push_back("(default " + std::string(DefaultOutput.name) + ")");
  // The empty set means that this comment may hold no digits at all.
  expectExample(OutputKey, {}, choices);

  // The limits of the body, each where the reference names it.
  const std::string text = oneLine(section);
  // Built from the constants, so changing a limit fails here until the text follows. Each phrase
  // may stand anywhere in the section.
  const std::vector<std::string> limits = {
      "at most " + std::to_string(MaxMenuItemChars) + " characters; at most " +
          std::to_string(MaxMenuItems) + " sections",
      "wide lines (up to " + std::to_string(MaxLineChars) + " characters",
      "one wider than a book line (" + std::to_string(MaxLineChars) + " characters)",
      "a book line wider than " + std::to_string(MaxLineChars) + " characters once expanded",
      "more than " + figure(MaxLines) + " lines",
      figure(TextBlockSize) + " bytes of stored text or " + std::to_string(MaxMenuItems) +
          " sections",
      "wider than the " + std::to_string(ScreenColumns) + " columns of the screen",
      "if it is longer than " + std::to_string(MaxMenuItemChars) + " characters",
      "the title shortened to fit " + std::to_string(MaxTitleChars) + " characters",
  };
  for (const std::string& limit : limits)
    EXPECT_NE(text.find(limit), std::string::npos) << where << " lacks \"" << limit << "\"";
}

TEST(FormatReference, ManPageNamesEveryKeyLimitAndDefault) {
  expectKeysAndFigures(manSection(), "octavo(1)");
}

TEST(FormatReference, BuildHelpNamesEveryKeyLimitAndDefault) {
  expectKeysAndFigures(helpSection(), "octavo build --help");
}

// The help is made from the page: the same figures in the same order.
TEST(FormatReference, BuildHelpIsTheManPageSection) {
  const std::string man = manSection();
  const std::string help = helpSection();
  // Without these checks two empty sections would give equal, empty lists and pass.
  ASSERT_FALSE(man.empty());
  ASSERT_FALSE(help.empty());
  std::vector<std::string> manFigures, helpFigures;
  // Commas belong to the match, so "16,800" stays one figure. A comma after a number is taken in
  // too, alike in both texts.
  const std::regex number("[0-9][0-9,]*");
  for (auto it = std::sregex_iterator(man.begin(), man.end(), number); it != std::sregex_iterator();
       ++it)
    manFigures.push_back(it->str());
  for (auto it = std::sregex_iterator(help.begin(), help.end(), number);
       it != std::sregex_iterator(); ++it)
    helpFigures.push_back(it->str());
  EXPECT_EQ(helpFigures, manFigures);
}

} // namespace
