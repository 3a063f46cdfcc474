#pragma once
// Scratch files of the command: the copy of standard input an import reads twice, and the rows an
// export holds back until the whole table has read.

#include <cstdio>
#include <string>

namespace host {

// A new file in $TMPDIR (else /tmp), open for reading and writing and already removed, so that it
// goes when it is closed, however the command ends. Null, with a one-line reason, when none can be
// made.
std::FILE* OpenTemporaryFile(std::string& error);

}  // namespace host
