#include "host/TerminalOutput.h"

#include "os/CommandLine.h"

namespace host {

TerminalOutput::int_type TerminalOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return Pass(true) ? traits_type::not_eof(c) : traits_type::eof();
  m_held += traits_type::to_char_type(c);
  if (c == '\n' && !Pass(false)) return traits_type::eof();
  return c;
}

std::streamsize TerminalOutput::xsputn(const char* text, std::streamsize count) {
  m_held.append(text, static_cast<std::size_t>(count));
  return Pass(false) ? count : 0;
}

int TerminalOutput::sync() { return Pass(true) && m_target->pubsync() == 0 ? 0 : -1; }

bool TerminalOutput::Pass(bool all) {
  // Whole lines only, so that a character is never cut in two.
  const std::size_t end = all ? m_held.size() : m_held.rfind('\n') == std::string::npos ? 0 : m_held.rfind('\n') + 1;
  if (end == 0) return true;
  const std::string converted = VdvOs::ToTerminalText(std::string_view(m_held).substr(0, end));
  m_held.erase(0, end);
  return m_target->sputn(converted.data(), static_cast<std::streamsize>(converted.size())) ==
         static_cast<std::streamsize>(converted.size());
}

}  // namespace host
