#pragma once
// Values from files in messages (driver/MessageText.h, shared with the scripted user).

#include "driver/MessageText.h"

namespace host {

using ::kQuotedCharacters;
using ::QuotedForMessage;

}  // namespace host
