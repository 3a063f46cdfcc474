#pragma once
// Helpers of the install tests: a scratch folder, the build tree installed into a prefix, the
// example files of docs/embedding.md, commands run through the shell, the dynamic section of an
// ELF file.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/RunCommand.h"

namespace installtest {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with everything in it when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& Path() const { return m_path; }
  fs::path operator/(const std::string& name) const { return m_path / name; }

 private:
  fs::path m_path;
};

// Runs command with /bin/sh -c (the environment as hosttest::StartProgram gives it, plus
// environment), killed after timeoutSeconds.
hosttest::CommandResult RunShell(const std::string& command, const std::map<std::string, std::string>& environment = {},
                                 int timeoutSeconds = 120);

// Quotes text for the shell.
std::string ShellQuoted(const std::string& text);

// cmake --install of the build tree into prefix. The output on failure, else "".
std::string InstallBuildTree(const fs::path& prefix);

// The blocks of docs/embedding.md that follow "<!-- KIND: NAME -->" (KIND file or command): NAME
// to the fenced block's text.
std::map<std::string, std::string> EmbeddingDocBlocks(const std::string& kind);

// Writes the doc's example files (host.cpp, CMakeLists.txt, dlopen-host.cpp) into folder.
void WriteEmbeddingExamples(const fs::path& folder);

// The same for another page of docs/ (c-api.md).
std::map<std::string, std::string> DocBlocks(const std::string& page, const std::string& kind);
void WriteDocExamples(const std::string& page, const fs::path& folder);

// The entries of an ELF file's dynamic section of that tag ("NEEDED", "SONAME", "RUNPATH", "RPATH").
std::vector<std::string> DynamicEntries(const fs::path& file, const std::string& tag);

// Whether the file starts like an ELF object.
bool IsElfFile(const fs::path& file);

std::string ReadFile(const fs::path& file);

}  // namespace installtest
