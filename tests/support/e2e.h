#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Helpers for end-to-end tests: a temporary directory tree and a run of the
// built talvo binary in it.
namespace talvo::testing {

// True when this build (the tests and the binary alike) runs under a
// sanitizer, whose runtime opens descriptors of its own to report a finding
// and keeps shadow memory beside what the run uses.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer) || \
    __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// True when the tests run as root, as CI runs them. Only root can give files
// to other users and run TALVO as them (setpriv); run as anyone else, the
// cases that do are skipped with GTEST_SKIP() << "needs root: ...".
bool running_as_root();

// A temporary directory, removed with everything in it when destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative.
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  // Writes a file (parent directories made as needed).
  void write(const std::string& relative, const std::string& content) const;
  // Makes a sparse file of the given size, last written at "YYYY-MM-DD HH:MM"
  // UTC (runs default to TZ=UTC, so that is also the date listed).
  void make_file(const std::string& relative, std::int64_t size, const std::string& utc_time) const;
  void mkdir(const std::string& relative) const;
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::string path_;
};

struct RunResult {
  int exit_code = -1;  // 128 + signal when killed
  std::string out;     // standard output
  std::string err;     // standard error (the console)
  long max_rss_kb = 0;  // peak resident memory of the child
};

// Runs the talvo binary with args in dir, the environment's TZ set to tz
// (empty: left alone), standard input from stdin_text.
RunResult run_talvo(const std::vector<std::string>& args, const std::string& dir, const std::string& tz = "UTC",
                    const std::string& stdin_text = "");

// Runs /bin/sh -c script in dir with TALVO set to the binary's path.
RunResult run_shell(const std::string& script, const std::string& dir, const std::string& tz = "UTC");

// The names in a directory, sorted, without "." and "..".
std::vector<std::string> entries(const std::string& dir);

// A file's permission bits (07777), or 0 when it cannot be looked at.
unsigned mode_of(const std::string& path);

// text with every place of dir (a test's directory) written as "DIR", so
// that an expected console can be written out whole.
std::string with_dir_shown_as_DIR(std::string text, const std::string& dir);

// The usage text that a run without a configuration writes.
inline const std::string kUsage =
    "\nTALVO - Create BBS File Listing from FILES.BBS\n\nUSAGE:   TALVO {config filespec}\n\n"
    "WHERE:   {filespec} name of configuration file\n\n";

// DOS text: each "\n" of text becomes CR LF.
std::string crlf(const std::string& text);

// Runs command through the shell in dir (TALVO set to the binary, TZ to UTC)
// with a standard input that the test holds open, so that an include of the
// standard input keeps the run waiting; sends sig once the console shows
// wait_for (kept in console). Gives the wait status.
int run_and_stop(const std::string& dir, const std::string& command, int sig, const std::string& wait_for,
                 std::string& console);

}  // namespace talvo::testing
