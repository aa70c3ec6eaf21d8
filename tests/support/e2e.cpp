#include "support/e2e.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace talvo::testing {

namespace {

// The files that the tests make are read by the other users that TALVO runs
// as, and their modes are checked: under a caller's umask of 027 or 077 they
// would not be. Every test runs under 022, as on CI.
[[maybe_unused]] const mode_t callers_umask = umask(022);

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void make_parents(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0777);
  }
}

// In a child about to exec: leaves it its standard streams alone. Whatever
// else the caller's shell or ctest left open would count against a test's
// descriptor limit (ulimit -n) and move the point where a run runs out.
void close_inherited_descriptors() {
  if (close_range(3, ~0U, 0) == 0) return;
  for (long fd = 3, end = sysconf(_SC_OPEN_MAX); fd < end; ++fd) close(static_cast<int>(fd));
}

std::time_t parse_utc(const std::string& text) {
  std::tm tm{};
  tm.tm_isdst = -1;
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min) != 5) {
    std::abort();
  }
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  return timegm(&tm);
}

RunResult run_child(const std::vector<std::string>& argv, const std::string& dir, const std::string& tz,
                    const std::string& stdin_text) {
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    close_inherited_descriptors();
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (!tz.empty()) setenv("TZ", tz.c_str(), 1);
    setenv("TALVO", TALVO_BINARY, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Feed the input and drain both outputs together, so no pipe fills up.
  RunResult result;
  std::size_t fed = 0;
  int in_fd = in[1];
  if (stdin_text.empty()) {
    close(in_fd);
    in_fd = -1;
  } else {
    fcntl(in_fd, F_SETFL, O_NONBLOCK);
  }
  int open_fds = 2;
  bool out_open = true, err_open = true;
  while (open_fds > 0) {
    pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
    char buf[65536];
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        (k == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[k].fd);
        (k == 0 ? out_open : err_open) = false;
        --open_fds;
      }
    }
    if (in_fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in_fd, stdin_text.data() + fed, stdin_text.size() - fed);
      if (n > 0) fed += static_cast<std::size_t>(n);
      if (n <= 0 || fed == stdin_text.size()) {
        close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.max_rss_kb = usage.ru_maxrss;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace

bool running_as_root() { return geteuid() == 0; }

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/talvo-test-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) == nullptr) std::abort();
  path_ = buf.data();
}

TempDir::~TempDir() {
  // Directories made unreadable by a test must be opened up to be removed.
  std::string cmd = "chmod -R u+rwx '" + path_ + "' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    // nothing more to do; removal below reports nothing either
  }
  nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempDir::write(const std::string& relative, const std::string& content) const {
  std::string full = *this / relative;
  make_parents(full);
  std::ofstream(full, std::ios::binary) << content;
}

void TempDir::make_file(const std::string& relative, std::int64_t size, const std::string& utc_time) const {
  std::string full = *this / relative;
  make_parents(full);
  int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || ftruncate(fd, size) != 0) std::abort();
  close(fd);
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = parse_utc(utc_time);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  utimensat(AT_FDCWD, full.c_str(), times, 0);
}

void TempDir::mkdir(const std::string& relative) const {
  std::string full = *this / relative;
  make_parents(full + "/");
}

std::string TempDir::read(const std::string& relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::exists(const std::string& relative) const {
  struct stat st;
  return lstat((*this / relative).c_str(), &st) == 0;
}

RunResult run_talvo(const std::vector<std::string>& args, const std::string& dir, const std::string& tz,
                    const std::string& stdin_text) {
  std::vector<std::string> argv{TALVO_BINARY};
  // TALVO_TEST_JOBS=N runs every test with --jobs N: the suite passes with the
  // lookup threads (the default) and without them (1).
  if (const char* jobs = std::getenv("TALVO_TEST_JOBS"); jobs != nullptr && *jobs != '\0') {
    argv.push_back(std::string("--jobs=") + jobs);
  }
  argv.insert(argv.end(), args.begin(), args.end());
  return run_child(argv, dir, tz, stdin_text);
}

RunResult run_shell(const std::string& script, const std::string& dir, const std::string& tz) {
  return run_child({"/bin/sh", "-c", script}, dir, tz, "");
}

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

unsigned mode_of(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

int run_and_stop(const std::string& dir, const std::string& command, int sig, const std::string& wait_for,
                 std::string& console) {
  int in[2], err[2];
  if (pipe(in) != 0 || pipe(err) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(err[1], 2);
    close_inherited_descriptors();
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Whatever the caller ignored or blocked, the signal reaches TALVO as
    // it would from a shell; a core dump would land among the test's files.
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    setenv("TZ", "UTC", 1);
    setenv("TALVO", TALVO_BINARY, 1);
    // exec all the way down, so that the signal reaches TALVO itself.
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(err[1]);
  while (console.find(wait_for) == std::string::npos) {
    pollfd p{err[0], POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
    char buf[4096];
    ssize_t n = read(err[0], buf, sizeof buf);
    if (n <= 0) break;
    console.append(buf, static_cast<std::size_t>(n));
  }
  kill(pid, sig);
  int status = 0;
  waitpid(pid, &status, 0);
  close(in[1]);
  close(err[0]);
  return status;
}

std::string with_dir_shown_as_DIR(std::string text, const std::string& dir) {
  for (std::size_t at; (at = text.find(dir)) != std::string::npos;) text.replace(at, dir.size(), "DIR");
  return text;
}

}  // namespace talvo::testing
