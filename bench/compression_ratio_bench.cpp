// The book compression table on English prose it was not trained on: stored bytes
// over original bytes (a line end counted on both sides), and how many kilobytes of
// such prose the 64,512-byte text block holds. Fiction and technical prose apart.
//
// The texts come from Debian packages that authoring/train_dictionary.py holds out:
//   fiction    dict-devil (Bierce, "The Devil's Dictionary"),
//              fortunes: /usr/share/games/fortunes/literature and humorists
//   technical  debian-policy: /usr/share/doc/debian-policy/policy.txt.gz
// (apt-get install dict-devil fortunes debian-policy). A text that is missing is
// skipped with a message.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "authoring/line_encoder.h"
#include "book/text_block.h"

namespace {

std::string readText(const std::string& path) {
  // gzip -dc also passes plain files through (-f).
  FILE* p = popen(("gzip -dcf '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return {};
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
  pclose(p);
  return text;
}

// Paragraphs of prose (blank-line separated, blanks made one), wrapped at 76 columns
// the way a book wraps them. Paragraphs that are not prose (lists, tables, code) or
// hold characters outside printable ASCII are left out, as in the training.
std::vector<std::string> proseLines(const std::string& text) {
  std::vector<std::string> lines;
  std::vector<std::string> paragraphs;
  std::string para;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (line == "%") line.clear(); // fortune separators
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      if (!para.empty()) paragraphs.push_back(para);
      para.clear();
    } else {
      for (char& c : line)
        if (c == '\t' || c == '\r') c = ' ';
      if (!para.empty()) para += ' ';
      para += line;
    }
    pos = end + 1;
  }
  if (!para.empty()) paragraphs.push_back(para);
  for (const std::string& p : paragraphs) {
    std::vector<std::string> words;
    std::size_t letters = 0, chars = 0;
    bool ascii = true;
    std::string word;
    for (const char c : p + " ") {
      const auto b = static_cast<unsigned char>(c);
      if (b < 32 || b > 125) ascii = false;
      if (c == ' ') {
        if (!word.empty()) words.push_back(word);
        word.clear();
      } else {
        word += c;
        ++chars;
        letters += std::isalpha(b) ? 1 : 0;
      }
    }
    const std::size_t length = chars + (words.empty() ? 0 : words.size() - 1);
    if (!ascii || length < 40 || words.size() < 7 ||
        (letters + words.size() - 1) * 100 < length * 85)
      continue;
    std::string line;
    for (const std::string& w : words) {
      if (!line.empty() && line.size() + 1 + w.size() > 76) {
        lines.push_back(line);
        line.clear();
      }
      if (!line.empty()) line += ' ';
      line += w;
    }
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

void measure(benchmark::State& st, const std::vector<std::string>& files) {
  std::vector<std::string> lines;
  for (const std::string& f : files) {
    const std::string text = readText(f);
    if (text.empty()) {
      st.SkipWithError(("cannot read " + f).c_str());
      return;
    }
    const std::vector<std::string> l = proseLines(text);
    lines.insert(lines.end(), l.begin(), l.end());
  }
  std::size_t original = 0, stored = 0;
  for (auto _ : st) {
    original = stored = 0;
    for (const std::string& line : lines) {
      const std::string s = storeLine(line);
      benchmark::DoNotOptimize(s.data());
      original += line.size() + 1;
      stored += s.size() + 1;
    }
  }
  const double ratio = static_cast<double>(stored) / static_cast<double>(original);
  st.counters["original_bytes"] = static_cast<double>(original);
  st.counters["stored_bytes"] = static_cast<double>(stored);
  st.counters["ratio"] = ratio;
  st.counters["capacity_KB"] = static_cast<double>(TextBlockSize) / ratio / 1024.0;
  st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * original));
}

void BM_HeldOutFiction(benchmark::State& st) {
  measure(st, {"/usr/share/dictd/devil.dict.dz", "/usr/share/games/fortunes/literature",
               "/usr/share/games/fortunes/humorists"});
}
void BM_HeldOutTechnical(benchmark::State& st) {
  measure(st, {"/usr/share/doc/debian-policy/policy.txt.gz"});
}

} // namespace

BENCHMARK(BM_HeldOutFiction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutTechnical)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
