#pragma once
// Output for a person in the terminal's character set: a stream buffer that passes what is
// written on to another, a line at a time, converted by VdvOs::ToTerminalText (a GB18030 terminal
// gets GB18030). What goes to a file or a pipe stays UTF-8; main decides which streams get it.

#include <streambuf>
#include <string>

namespace host {

class TerminalOutput : public std::streambuf {
 public:
  // target: where the converted text goes; not owned, outlives this.
  explicit TerminalOutput(std::streambuf* target) : m_target(target) {}
  TerminalOutput(const TerminalOutput&) = delete;
  TerminalOutput& operator=(const TerminalOutput&) = delete;
  ~TerminalOutput() override { sync(); }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  // Passes on the complete lines held (everything when all is set); false when the target failed.
  bool Pass(bool all);

  std::streambuf* m_target;
  std::string m_held;  // UTF-8 not yet passed on: the last line so far
};

}  // namespace host
