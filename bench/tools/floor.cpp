// The floor that TALVO is measured against: the work no lister can avoid.
// For every area directory it reads the description list, takes each line's
// first word as a file name and asks the file system for its facts with one
// fstatat relative to the open directory; then it writes as many bytes as
// TALVO's output has, through one 256 KiB buffer.
//
//   bench_floor AREADIRS LISTNAME OUTFILE BYTES
//
// It prints the number of names found, so that its work cannot be optimised
// away and can be checked against TALVO's count.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void stat_listed(int dirfd, int listfd, std::uint64_t& found, std::int64_t& bytes) {
  static char buffer[1 << 16];
  std::string line;
  auto handle = [&](const std::string& l) {
    if (l.empty() || l[0] == ' ' || l[0] == '-') return;
    std::size_t end = l.find_first_of(" ;");
    std::string name = l.substr(0, end);
    if (name.find('.') == std::string::npos) return;
    struct stat st;
    if (fstatat(dirfd, name.c_str(), &st, 0) == 0) {
      ++found;
      bytes += st.st_size;
    }
  };
  for (;;) {
    ssize_t got = read(listfd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      char c = buffer[i];
      if (c == '\r' || c == '\n') {
        if (!line.empty()) handle(line);
        line.clear();
      } else {
        line.push_back(c);
      }
    }
  }
  if (!line.empty()) handle(line);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: bench_floor AREADIRS LISTNAME OUTFILE BYTES\n");
    return 2;
  }
  std::FILE* dirs = std::fopen(argv[1], "r");
  if (!dirs) return 1;
  std::uint64_t found = 0;
  std::int64_t bytes = 0;
  char path[4096];
  while (std::fgets(path, sizeof path, dirs)) {
    path[std::strcspn(path, "\n")] = '\0';
    int dirfd = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) continue;
    int listfd = openat(dirfd, argv[2], O_RDONLY | O_CLOEXEC);
    if (listfd >= 0) {
      stat_listed(dirfd, listfd, found, bytes);
      close(listfd);
    }
    close(dirfd);
  }
  std::fclose(dirs);

  int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  std::vector<char> block(256 * 1024, ' ');
  std::uint64_t left = std::strtoull(argv[4], nullptr, 10);
  while (left > 0) {
    std::size_t n = left < block.size() ? static_cast<std::size_t>(left) : block.size();
    ssize_t put = write(out, block.data(), n);
    if (put <= 0) return 1;
    left -= static_cast<std::uint64_t>(put);
  }
  close(out);
  std::printf("%llu files, %lld bytes\n", static_cast<unsigned long long>(found), static_cast<long long>(bytes));
  return 0;
}
