#pragma once
// The records' quoting of values in messages (records/MessageText.h), under the host's names.

#include "records/MessageText.h"

namespace host {

using Quelmor::kQuotedCharacters;
using Quelmor::QuotedForMessage;

}  // namespace host
