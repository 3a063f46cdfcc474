#pragma once
// Statement trace: every statement that reaches a database, as its text with "?" placeholders.
// Bound values are never part of it. Written to standard error when the environment variable
// VODIDUVOR_TRACE_SQL is set to anything but "" or "0"; an in-process observer sees the same
// statements in the order they run.

#include <cstddef>
#include <functional>
#include <string_view>

namespace Ostrel {

using StatementObserver = std::function<void(std::string_view sql)>;

// Installs the observer (an empty one removes it) and returns the previous one.
StatementObserver SetStatementObserver(StatementObserver observer);

// Turns the standard-error trace on or off, overriding the environment variable.
void SetStatementTraceEnabled(bool enabled);

namespace detail {
// Called by the backends for each statement they run; boundCount is shown, the values never.
void NotifyStatement(std::string_view sql, std::size_t boundCount);
}  // namespace detail

}  // namespace Ostrel
