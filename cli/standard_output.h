// Finding out whether standard output reached its file. Output that did not (a full disk, a closed
// pipe) is a failure, never a success, and it is reported on standard error once, however many
// callers ask.
//
// Ownership: standard output belongs to the process. Thread safety: main thread only.
#pragma once

namespace tavrin::cli {

// Flushes standard output. Returns false, having said so on standard error (the first time only),
// when some of it could not be written.
bool flushStandardOutput();

}  // namespace tavrin::cli
