#pragma once
// The records' reading of text files (records/TextEncoding.h), under the host's names.

#include "records/TextEncoding.h"

namespace host {

using Quelmor::ConvertGb18030ToUtf8;
using Quelmor::DecodedText;
using Quelmor::DecodeText;
using Quelmor::EncodingName;
using Quelmor::FirstInvalidUtf8;
using Quelmor::IsValidUtf8;
using Quelmor::TextDecodeError;
using Quelmor::TextEncoding;
using Quelmor::Utf8CharacterLength;

}  // namespace host
