// A pseudo-terminal whose other side nobody reads, filled until it takes no more: a
// printer or file that has stopped taking data.
#pragma once

#include <string>

class FullTerminal {
public:
  FullTerminal();
  ~FullTerminal();
  FullTerminal(const FullTerminal&) = delete;
  FullTerminal& operator=(const FullTerminal&) = delete;

  bool ok() const { return slave_ >= 0; }
  std::string name() const; // the terminal's device, to be opened for writing

private:
  int master_ = -1;
  int slave_ = -1;
};
