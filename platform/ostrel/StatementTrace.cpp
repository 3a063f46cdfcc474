#include "ostrel/StatementTrace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Ostrel {
namespace {

struct TraceState {
  StatementObserver observer;
  bool toStandardError = false;

  TraceState() {
    const char* env = std::getenv("VODIDUVOR_TRACE_SQL");
    toStandardError = env && *env && std::strcmp(env, "0") != 0;
  }
};

TraceState& State() {
  static TraceState state;
  return state;
}

}  // namespace

StatementObserver SetStatementObserver(StatementObserver observer) {
  return std::exchange(State().observer, std::move(observer));
}

void SetStatementTraceEnabled(bool enabled) { State().toStandardError = enabled; }

namespace detail {

void NotifyStatement(std::string_view sql, std::size_t boundCount) {
  TraceState& state = State();
  if (state.toStandardError) {
    std::fprintf(stderr, "[sql] %.*s", static_cast<int>(sql.size()), sql.data());
    if (boundCount > 0) std::fprintf(stderr, "   -- %zu bound value(s)", boundCount);
    std::fputc('\n', stderr);
  }
  if (state.observer) state.observer(sql);
}

}  // namespace detail
}  // namespace Ostrel
