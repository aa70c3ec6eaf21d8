#pragma once
#include <optional>
#include <string_view>

// The descriptors that were open when TALVO started: an output that names one
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written to it as a stream,
// never replaced, since renaming over what it reaches would lose a log's
// history.
namespace talvo::host {

// Records them; called first thing in main, before anything is opened.
void record_start_descriptors();

// Whether fd was open when record_start_descriptors() ran.
bool open_at_start(int fd);

// The descriptor that a host path names through /dev or /proc, if any:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N.
std::optional<int> named_descriptor(std::string_view path);

}  // namespace talvo::host
