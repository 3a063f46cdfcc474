#include "install/InstallSupport.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace installtest {

ScratchFolder::ScratchFolder() {
  char pattern[] = "/tmp/vodiduvor-install-XXXXXX";
  if (mkdtemp(pattern) != nullptr) m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!m_path.empty()) fs::remove_all(m_path, ec);
}

hosttest::CommandResult RunShell(const std::string& command, const std::map<std::string, std::string>& environment,
                                 int timeoutSeconds) {
  return hosttest::FinishVodiduvor(hosttest::StartProgram("/bin/sh", {"-c", command}, environment), timeoutSeconds);
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string InstallBuildTree(const fs::path& prefix) {
  const hosttest::CommandResult r = RunShell(ShellQuoted(VDV_CMAKE_COMMAND) + " --install " +
                                             ShellQuoted(VDV_BINARY_DIR) + " --prefix " + ShellQuoted(prefix.string()));
  return r.exitStatus == 0 ? std::string() : "cmake --install failed (" + std::to_string(r.exitStatus) + "):\n" + r.out + r.err;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::map<std::string, std::string> EmbeddingDocBlocks(const std::string& kind) { return DocBlocks("embedding.md", kind); }

std::map<std::string, std::string> DocBlocks(const std::string& page, const std::string& kind) {
  const std::string doc = ReadFile(fs::path(VDV_SOURCE_DIR) / "docs" / page);
  const std::regex block("<!-- " + kind + ": (\\S+) -->\\n```[a-z]*\\n([\\s\\S]*?)```");
  std::map<std::string, std::string> blocks;
  for (auto it = std::sregex_iterator(doc.begin(), doc.end(), block); it != std::sregex_iterator(); ++it)
    blocks[(*it)[1]] = (*it)[2];
  return blocks;
}

void WriteEmbeddingExamples(const fs::path& folder) { WriteDocExamples("embedding.md", folder); }

void WriteDocExamples(const std::string& page, const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& [name, text] : DocBlocks(page, "file")) std::ofstream(folder / name, std::ios::binary) << text;
}

std::vector<std::string> DynamicEntries(const fs::path& file, const std::string& tag) {
  const hosttest::CommandResult r = RunShell("readelf -d " + ShellQuoted(file.string()));
  std::vector<std::string> entries;
  const std::regex line("\\(" + tag + "\\)[^\\[]*\\[([^\\]]*)\\]");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line); it != std::sregex_iterator(); ++it)
    entries.push_back((*it)[1]);
  return entries;
}

bool IsElfFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char magic[4] = {};
  in.read(magic, sizeof magic);
  return in.gcount() == 4 && magic[0] == 0x7f && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

}  // namespace installtest
