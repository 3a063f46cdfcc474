#include "support/ChildProcess.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <thread>

#include "os/Wide.h"

namespace vdv_test {
namespace {

std::wstring Wide(const std::string& utf8) { return VdvOs::WideFromUtf8(utf8); }

// One argument as CommandLineToArgvW reads it back: quoted, with its quotes and the backslashes
// before them escaped.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The environment of this process with changes (an empty value removes a variable), as the
// block CreateProcessW takes.
std::wstring EnvironmentBlock(const std::map<std::string, std::string>& changes) {
  std::map<std::wstring, std::wstring> variables;  // by upper-case name: Windows' names ignore case
  std::map<std::wstring, std::wstring> spelled;
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring text = entry;
    const std::size_t equals = text.find(L'=', 1);  // "=C:=C:\\" entries start with '='
    if (equals == std::wstring::npos) continue;
    std::wstring key = text.substr(0, equals);
    for (wchar_t& c : key) c = static_cast<wchar_t>(towupper(c));
    variables[key] = text.substr(equals + 1);
    spelled[key] = text.substr(0, equals);
  }
  FreeEnvironmentStringsW(block);
  for (const auto& [name, value] : changes) {
    std::wstring key = Wide(name);
    for (wchar_t& c : key) c = static_cast<wchar_t>(towupper(c));
    if (value.empty()) {
      variables.erase(key);
    } else {
      variables[key] = Wide(value);
      spelled[key] = Wide(name);
    }
  }
  std::wstring result;
  for (const auto& [key, value] : variables) result += spelled[key] + L"=" + value + L'\0';
  return result + L'\0';
}

std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
  return text;
}

}  // namespace

RunningCommand StartProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::map<std::string, std::string>& environment, const std::string& input) {
  std::map<std::string, std::string> changes = {
      {"DISPLAY", ""}, {"VODIDUVOR_DB", ""}, {"LOCALAPPDATA", program + "\\no-data-folder"}};
  for (const auto& [name, value] : environment) changes[name] = value;
  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& argument : args) commandLine += L" " + Quoted(Wide(argument));
  std::wstring block = EnvironmentBlock(changes);

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr, inRead = nullptr,
         inWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0) ||
      !CreatePipe(&inRead, &inWrite, &inherit, 0)) {
    std::fprintf(stderr, "CreatePipe failed: error %lu\n", GetLastError());
    return {};
  }
  // The parent's ends stay in the parent.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION started{};
  const std::wstring file = Wide(program);
  // Wine on a loaded machine now and then fails to start a process: tried again before giving up.
  BOOL made = FALSE;
  for (int attempt = 0; attempt < 5 && !made; ++attempt) {
    if (attempt > 0) Sleep(200);
    made = CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &startup, &started);
  }
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  CloseHandle(inRead);
  if (!made) {
    std::fprintf(stderr, "CreateProcessW failed for %s: error %lu\n", program.c_str(), GetLastError());
    CloseHandle(outRead);
    CloseHandle(errRead);
    CloseHandle(inWrite);
    return {};
  }
  CloseHandle(started.hThread);
  std::thread writer([inWrite, input] {
    DWORD written = 0;
    if (!input.empty()) WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
    CloseHandle(inWrite);
  });
  writer.detach();
  return {reinterpret_cast<long long>(started.hProcess), reinterpret_cast<long long>(outRead),
          reinterpret_cast<long long>(errRead)};
}

CommandResult FinishVodiduvor(RunningCommand running, int timeoutSeconds) {
  CommandResult result;
  if (running.pid <= 0) return result;
  const auto process = reinterpret_cast<HANDLE>(running.pid);
  const auto out = reinterpret_cast<HANDLE>(running.outFd);
  const auto err = reinterpret_cast<HANDLE>(running.errFd);
  std::thread outReader([&] { result.out = ReadAll(out); });
  std::thread errReader([&] { result.err = ReadAll(err); });
  const DWORD waited = WaitForSingleObject(process, timeoutSeconds > 0 ? timeoutSeconds * 1000u : INFINITE);
  bool killed = false;
  if (waited == WAIT_TIMEOUT) {
    TerminateProcess(process, 137);
    WaitForSingleObject(process, INFINITE);
    killed = true;
  }
  outReader.join();
  errReader.join();
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  result.exitStatus = killed ? 128 + 9 : static_cast<int>(code);
  CloseHandle(out);
  CloseHandle(err);
  CloseHandle(process);
  return result;
}

}  // namespace vdv_test
