#pragma once
// Bounded mutation runs over seed inputs, for the readers of outside input.
//
// A run is deterministic for its seed: the same inputs come out in the same order, so a failure
// can be replayed. Its size is bounded by a count and a time, whichever ends first; both can be
// raised for a longer run from the environment:
//
//   VDV_FUZZ_RUNS=200000 VDV_FUZZ_SECONDS=120 VDV_FUZZ_SEED=7 bin/test_hardening --gtest_filter='Fuzz*'
//
// A check that fails prints the input as an escaped C string, ready to be kept as a regression case.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hardening {

// The input as a C string literal: printable ASCII and well-formed UTF-8 characters as they are,
// every other byte escaped.
inline std::string Escaped(std::string_view bytes, std::size_t limit = 4096) {
  std::string out = "\"";
  std::size_t k = 0;
  while (k < bytes.size() && k < limit) {
    const unsigned char c = static_cast<unsigned char>(bytes[k]);
    std::size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 1;
    if (c >= 0xF5) length = 1;
    bool character = length > 1 && k + length <= bytes.size();
    for (std::size_t j = 1; character && j < length; ++j)
      character = (static_cast<unsigned char>(bytes[k + j]) & 0xC0) == 0x80;
    if (character) {
      out.append(bytes.substr(k, length));
      k += length;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X\"\"", c);
      out += hex;
    }
    ++k;
  }
  if (bytes.size() > limit) out += "...(" + std::to_string(bytes.size()) + " bytes)";
  return out + "\"";
}

struct FuzzBudget {
  long runs;
  double seconds;
};

inline long EnvironmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end && *end == '\0' && value > 0 ? value : fallback;
}

// The default budget keeps the test binary fast; the environment may raise it.
inline FuzzBudget Budget(long runs, double seconds) {
  const long fromEnvironment = EnvironmentNumber("VDV_FUZZ_SECONDS", 0);
  return {EnvironmentNumber("VDV_FUZZ_RUNS", runs), fromEnvironment > 0 ? static_cast<double>(fromEnvironment) : seconds};
}

class Mutator {
 public:
  explicit Mutator(std::uint64_t seed) : m_random(seed ^ static_cast<std::uint64_t>(EnvironmentNumber("VDV_FUZZ_SEED", 0))) {}

  std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(m_random); }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <class T>
  const T& Pick(const std::vector<T>& items) { return items[Below(items.size())]; }

  // One to four edits of input: bytes flipped, set, inserted, removed or repeated; tokens of the
  // format inserted or put in place of a stretch; a piece of another seed spliced in; a long run
  // of one byte; the end cut off.
  std::string Mutate(std::string input, const std::vector<std::string>& seeds, const std::vector<std::string>& tokens) {
    const std::size_t edits = 1 + Below(4);
    for (std::size_t e = 0; e < edits; ++e) Edit(input, seeds, tokens);
    return input;
  }

 private:
  void Edit(std::string& s, const std::vector<std::string>& seeds, const std::vector<std::string>& tokens) {
    const std::size_t at = Below(s.size() + 1);
    switch (Below(10)) {
      case 0:
        if (!s.empty()) s[Below(s.size())] ^= static_cast<char>(1u << Below(8));
        break;
      case 1:
        if (!s.empty()) s[Below(s.size())] = static_cast<char>(Below(256));
        break;
      case 2:
        s.insert(at, 1, static_cast<char>(Below(256)));
        break;
      case 3:
        if (!s.empty()) s.erase(Below(s.size()), 1 + Below(16));
        break;
      case 4:
        if (!s.empty()) {
          const std::size_t from = Below(s.size());
          const std::string piece = s.substr(from, 1 + Below(64));
          s.insert(Below(s.size() + 1), piece);
        }
        break;
      case 5:
      case 6:
        if (!tokens.empty()) s.insert(at, Pick(tokens));
        break;
      case 7:
        if (!tokens.empty() && !s.empty()) s.replace(Below(s.size()), 1 + Below(8), Pick(tokens));
        break;
      case 8:
        if (!seeds.empty()) {
          const std::string& other = Pick(seeds);
          if (!other.empty()) {
            const std::size_t from = Below(other.size());
            s.insert(at, other.substr(from, 1 + Below(256)));
          }
        }
        break;
      default:
        if (OneIn(2)) {
          const char fill = OneIn(2) ? static_cast<char>(Below(256)) : "\",\r\n\"0(\\#"[Below(9)];
          s.insert(at, 1 + Below(OneIn(8) ? 70000 : 300), fill);
        } else if (!s.empty()) {
          s.resize(Below(s.size()));
        }
        break;
    }
  }

  std::mt19937_64 m_random;
};

// Aborts the process, naming the input, when one input takes longer than its limit: a hang is
// reported instead of stalling the test run. One thread watches a whole run.
class HangWatch {
 public:
  explicit HangWatch(double secondsPerInput) : m_limit(secondsPerInput) {
    m_thread = std::thread([this] { Watch(); });
  }
  ~HangWatch() {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
  }
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

  void Begin(const std::string& input) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_input = input;
    m_started = std::chrono::steady_clock::now();
    m_busy = true;
    m_wake.notify_one();
  }
  void End() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = false;
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
      m_wake.wait_for(lock, std::chrono::milliseconds(100));
      if (m_busy && std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count() > m_limit) {
        std::fprintf(stderr, "hang: no result within %.0f s for the input %s\n", m_limit, Escaped(m_input).c_str());
        std::fflush(stderr);
        std::abort();
      }
    }
  }

  double m_limit;  // seconds
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::string m_input;
  std::chrono::steady_clock::time_point m_started;
  bool m_busy = false;
  bool m_stop = false;
  std::thread m_thread;
};

// Runs check on inputs made from the seeds (the seeds themselves first) until the budget is
// spent. check returns false or fails an assertion to stop the run. Returns the inputs tried.
inline long RunMutations(std::uint64_t seed, const std::vector<std::string>& seeds,
                         const std::vector<std::string>& tokens, FuzzBudget budget,
                         const std::function<bool(const std::string&)>& check,
                         double secondsPerInput = 10.0) {
  Mutator mutator(seed);
  HangWatch watch(secondsPerInput);
  const auto start = std::chrono::steady_clock::now();
  long tried = 0;
  std::vector<std::string> corpus = seeds;
  for (; tried < budget.runs; ++tried) {
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > budget.seconds) break;
    const std::string input = static_cast<std::size_t>(tried) < seeds.size()
                                  ? seeds[static_cast<std::size_t>(tried)]
                                  : mutator.Mutate(mutator.Pick(corpus), seeds, tokens);
    watch.Begin(input);
    bool ok = false;
    {
      SCOPED_TRACE("input " + Escaped(input, 300));
      ok = check(input);
    }
    watch.End();
    if (!ok || ::testing::Test::HasFailure()) {
      ADD_FAILURE() << "stopped at input " << tried << ": " << Escaped(input);
      break;
    }
    // Inputs that passed become seeds too, so that edits pile up; the corpus stays small.
    if (corpus.size() < 256) corpus.push_back(input);
    else corpus[mutator.Below(corpus.size())] = input;
  }
  return tried;
}

}  // namespace hardening
