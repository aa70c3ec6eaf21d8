// Makes a synthetic BBS for the benchmark: AREAS directories of FILES files
// each (sparse, with varied sizes and dates), two description lists per area
// and a configuration for each list.
//
//   gen_bbs ROOT AREAS FILES
//
// ROOT/AREAS/Annnn/        the area's files, about 5% of the listed names absent
// ROOT/AREAS/Annnn/FILES.BBS  names exactly as on disk
// ROOT/AREAS/Annnn/FILESMIX.BBS  the same lists, every name's letters in the other case
// ROOT/exact.cfg, ROOT/mixed.cfg  wrapped descriptions, totals, offline entries and
//                             an exception report; drive C: stands for ROOT
// ROOT/areadirs.txt        the area directories, one a line
// ROOT/OUT/                where the listings go
//
// Everything follows from a fixed seed, so that the same sizes give the same
// tree, listing and report on every run.
//
// Before it writes anything it checks that ROOT's file system has the inodes
// and the space the tree needs, and stops with exit code 1 if not. The lists
// go out through small buffers as they are made, so that ten million entries
// need no more memory than a hundred.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// splitmix64: small, and the same sequence on every platform.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }
};

constexpr const char* kWords[] = {
    "utility", "shareware", "version", "disk", "archive", "graphics", "modem", "terminal", "program",
    "game", "BBS", "door", "ANSI", "editor", "v2.1", "v1.05", "(C)", "1994", "1993", "registered",
    "fast", "compression", "Windows", "DOS", "OS/2", "VGA", "SVGA", "Sound", "Blaster", "support",
    "with", "and", "the", "for", "of", "a", "to", "in", "new", "update", "fixes", "bugs", "menu",
    "driven", "file", "manager", "viewer", "GIF", "JPEG", "text", "adventure", "-", "&", "Utility:",
    "Game:", "mouse", "keyboard", "printer", "driver", "font", "screen", "saver", "virus", "scanner",
    "backup", "restore", "directory", "sort", "search", "replace", "calculator", "spreadsheet",
    "database", "word", "processor", "spell", "checker", "checkbook", "finance", "tax", "calendar",
    "address", "book", "labels", "mailer", "FidoNet", "nodelist", "echomail", "netmail", "QWK",
    "offline", "reader", "packer", "unpacker", "ZIP", "ARJ", "LHA", "self-extracting", "installer",
    "tutorial", "Pascal", "C", "assembler", "source", "code", "included", "library", "routines",
    "TSR", "memory", "EMS", "XMS", "hard", "drive", "floppy", "format", "copy", "compare", "verify",
    "clock", "timer", "music", "MOD", "player", "tracker", "demo", "intro", "256-color", "animation",
    "chess", "cards", "solitaire", "puzzle", "arcade", "shoot-em-up", "strategy", "war", "space",
    "trader", "empire", "lord", "dragon", "quest", "maze", "3D", "flight", "simulator", "golf",
    "football", "Bible", "recipes", "astronomy", "weather", "maps", "ham", "radio", "packet",
    "log", "contest", "amateur", "electronics", "schematic", "CAD", "drawing", "paint", "icons",
    "clipart", "scanner", "fax", "voice", "mail", "network", "Novell", "LAN", "users", "multi-node",
    "many", "options", "easy", "to", "use", "powerful", "small", "freeware", "public", "domain",
    "English", "German", "docs", "manual", "requires", "286", "386", "486", "or", "better", "only",
    "best", "ever", "latest", "release", "beta", "test", "patch", "upgrade", "from", "previous"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

constexpr const char* kExtensions[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF", "ZOO", "COM", "DOC", "JPG"};
constexpr std::size_t kExtensionCount = sizeof kExtensions / sizeof kExtensions[0];

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }
char other_case(char c) {
  if (c >= 'a' && c <= 'z') return upper(c);
  if (c >= 'A' && c <= 'Z') return lower(c);
  return c;
}

// A name unique within its area, also without regard to case: a prefix of
// letters from a word, then the entry's number in three base-36 digits. From
// entry 46,656 on, a decimal digit before those three counts the thousands
// of base 36 and the prefix is one letter shorter (eight characters at
// most): that digit, never a letter, keeps these names apart from the
// shorter ones.
constexpr std::size_t kThreeDigits = 36 * 36 * 36;
constexpr std::size_t kMaxFiles = 10 * kThreeDigits - 1;

std::string file_name(Random& rnd, std::size_t number) {
  std::string name;
  std::string_view word;
  do word = kWords[rnd.below(kWordCount)];
  while (word.size() < 2 || !((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z')));
  const std::size_t prefix = number < kThreeDigits ? 5 : 4;
  for (char c : word) {
    if (name.size() == prefix) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) name.push_back(c);
  }
  const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  if (number >= kThreeDigits) name.push_back(digits[number / kThreeDigits]);
  name.push_back(digits[(number / 1296) % 36]);
  name.push_back(digits[(number / 36) % 36]);
  name.push_back(digits[number % 36]);
  name.push_back('.');
  name.append(kExtensions[rnd.below(kExtensionCount)]);
  // The case on disk: upper, lower or capitalised, as trees copied from
  // different machines have it.
  int style = static_cast<int>(rnd.below(5));
  for (std::size_t i = 0; i < name.size(); ++i) {
    char& c = name[i];
    if (style <= 1) c = upper(c);
    else if (style <= 3) c = lower(c);
    else c = i == 0 ? upper(c) : lower(c);
  }
  return name;
}

// Lengths as FILES.BBS lists have them: most fit one line, some wrap once or
// twice, a few are long.
std::string description(Random& rnd) {
  std::size_t target;
  std::uint64_t kind = rnd.below(100);
  if (kind < 3) return {};
  if (kind < 60) target = 20 + rnd.below(29);
  else if (kind < 90) target = 49 + rnd.below(72);
  else target = 121 + rnd.below(80);
  std::string d;
  while (d.size() < target) {
    if (!d.empty()) d.push_back(' ');
    d.append(kWords[rnd.below(kWordCount)]);
  }
  return d;
}

// Log-uniform sizes from 100 bytes to 10 MB, and one in fifty from 10 MB to
// 2 GiB (some of which take more than the size column's nine digits).
std::int64_t file_size(Random& rnd) {
  double u = static_cast<double>(rnd.below(1000000)) / 1000000.0;
  double exponent = rnd.chance(2) ? 7.0 + u * 2.33 : 2.0 + u * 5.0;
  double size = 1.0;
  for (int i = 0; i < static_cast<int>(exponent); ++i) size *= 10.0;
  double frac = exponent - static_cast<int>(exponent);
  // 10^frac by a short series: exactness does not matter, determinism does.
  double x = frac * 2.302585092994046, term = 1.0, sum = 1.0;
  for (int k = 1; k < 20; ++k) sum += (term *= x / k);
  return static_cast<std::int64_t>(size * sum);
}

void die(const std::string& what) {
  std::fprintf(stderr, "gen_bbs: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

void write_all(int fd, std::string_view data, const std::string& what) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) die(what);
    done += static_cast<std::size_t>(n);
  }
}

// A file written as it is made, through a buffer of its own.
struct Sink {
  int fd = -1;
  std::string name;
  std::string buffer;
};

constexpr std::size_t kSinkBuffer = 64 * 1024;

Sink open_sink(int dirfd, const std::string& name, const std::string& shown) {
  Sink sink{openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), shown, {}};
  if (sink.fd < 0) die(shown);
  sink.buffer.reserve(kSinkBuffer);
  return sink;
}

void put(Sink& sink, std::string_view text) {
  if (sink.buffer.size() + text.size() > kSinkBuffer) {
    write_all(sink.fd, sink.buffer, sink.name);
    sink.buffer.clear();
  }
  if (text.size() > kSinkBuffer) write_all(sink.fd, text, sink.name);
  else sink.buffer.append(text);
}

void close_sink(Sink& sink) {
  write_all(sink.fd, sink.buffer, sink.name);
  if (close(sink.fd) != 0) die(sink.name);
  sink.fd = -1;
}

// What a tree takes, measured on ext4 (4 KiB blocks) from trees of
// 1000 x 1000 and 100 x 10,000 made by this program, whose sparse files hold
// no data blocks: per listed name, 36 bytes of directory (the larger of the
// two, the directories' first blocks included) and 158 in the two lists; per
// area, the directory's first block, the two lists' last blocks and its lines
// in the configurations. The estimate adds a quarter and 16 MiB to these.
constexpr std::uint64_t kBytesPerName = 36 + 158;
constexpr std::uint64_t kBytesPerArea = 3 * 4096 + 200;

struct Needs {
  std::uint64_t inodes;
  std::uint64_t bytes;
};

// One inode per listed name (the absent ones too, to be safe), three per area
// (its directory and two lists), and a margin for ROOT, AREAS, OUT, the
// configurations and what the run writes to OUT.
Needs needs_for(std::uint64_t areas, std::uint64_t files) {
  const std::uint64_t names = areas * files;
  const std::uint64_t inodes = names + areas * 3 + names / 100 + 64;
  const std::uint64_t measured = names * kBytesPerName + areas * kBytesPerArea;
  return {inodes, measured + measured / 4 + (16u << 20)};
}

std::string grouped(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string mebibytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / 1048576.0);
  return text;
}

// The file system that ROOT is, or will be, made on: ROOT itself or the
// nearest of its parents that exists.
bool file_system_of(std::string path, struct statvfs& fs) {
  for (;;) {
    if (statvfs(path.c_str(), &fs) == 0) return true;
    if (errno != ENOENT || path == "." || path == "/") return false;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) path.assign(1, '.');
    else path.erase(slash == 0 ? 1 : slash);
  }
}

// Stops before anything is written when the tree would not fit. A file
// system that reports no inode count makes inodes as it needs them.
void check_room(const std::string& root, long areas, long files) {
  struct statvfs fs{};
  if (!file_system_of(root, fs)) die("statvfs " + root);
  const Needs needs = needs_for(static_cast<std::uint64_t>(areas), static_cast<std::uint64_t>(files));
  const std::uint64_t free_inodes = fs.f_favail;
  const std::uint64_t free_bytes = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
  const bool inodes_short = fs.f_files != 0 && free_inodes < needs.inodes;
  if (!inodes_short && free_bytes >= needs.bytes) return;
  std::fprintf(stderr,
               "gen_bbs: %ld x %ld needs %s free inodes and %s on the file system of %s;"
               " it has %s inodes and %s free\n",
               areas, files, grouped(needs.inodes).c_str(), mebibytes(needs.bytes).c_str(), root.c_str(),
               fs.f_files == 0 ? "unlimited" : grouped(free_inodes).c_str(), mebibytes(free_bytes).c_str());
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: gen_bbs ROOT AREAS FILES\n");
    return 2;
  }
  const std::string root = argv[1];
  const long areas = std::atol(argv[2]);
  const long files = std::atol(argv[3]);
  if (areas <= 0 || areas > 9999 || files <= 0 || files > static_cast<long>(kMaxFiles)) {
    std::fprintf(stderr, "gen_bbs: AREAS must be 1..9999 and FILES 1..%zu\n", kMaxFiles);
    return 2;
  }
  check_room(root, areas, files);
  Random rnd{0x7A1F0BB5ull};
  mkdir(root.c_str(), 0755);
  if (mkdir((root + "/AREAS").c_str(), 0755) != 0 && errno != EEXIST) die(root + "/AREAS");
  if (mkdir((root + "/OUT").c_str(), 0755) != 0 && errno != EEXIST) die(root + "/OUT");
  int rootfd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootfd < 0) die(root);

  Sink exact_cfg = open_sink(rootfd, "exact.cfg", root + "/exact.cfg");
  Sink mixed_cfg = open_sink(rootfd, "mixed.cfg", root + "/mixed.cfg");
  Sink areadirs = open_sink(rootfd, "areadirs.txt", root + "/areadirs.txt");
  put(exact_cfg, "; TALVO benchmark\r\n/D Wrapped\r\nC:\\OUT\\EXACT.TXT\r\n/T\r\n/O\r\n/E C:\\OUT\\EXACT.REP\r\n");
  put(mixed_cfg, "; TALVO benchmark, names in the other case\r\n/D Wrapped\r\nC:\\OUT\\MIXED.TXT\r\n/T\r\n/O\r\n/E C:\\OUT\\MIXED.REP\r\n");
  const std::int64_t first_date = 567993600;  // 1 January 1988
  const std::int64_t last_date = 1735603200;  // 31 December 2024

  std::string line;
  for (long a = 0; a < areas; ++a) {
    char dirname[16];
    std::snprintf(dirname, sizeof dirname, "A%04ld", a);
    std::string dir = root + "/AREAS/" + dirname;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) die(dir);
    int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) die(dir);
    put(areadirs, dir + "\n");

    std::string title = "Area " + std::to_string(a) + ": " + kWords[rnd.below(kWordCount)] + " " +
                        kWords[rnd.below(kWordCount)];
    put(exact_cfg, std::string("C:\\AREAS\\") + dirname + "\\FILES.BBS \"" + title + "\"\r\n");
    put(mixed_cfg, std::string("C:\\AREAS\\") + dirname + "\\FILESMIX.BBS \"" + title + "\"\r\n");

    Sink exact = open_sink(dirfd, "FILES.BBS", dir + "/FILES.BBS");
    Sink mixed = open_sink(dirfd, "FILESMIX.BBS", dir + "/FILESMIX.BBS");
    const std::string head = "------------------------------------------\r\n " + title + "\r\n\r\n";
    put(exact, head);
    put(mixed, head);
    for (long f = 0; f < files; ++f) {
      std::string name = file_name(rnd, static_cast<std::size_t>(f));
      std::string desc = description(rnd);
      bool present = !rnd.chance(5);
      std::int64_t size = file_size(rnd);
      std::int64_t date = first_date + static_cast<std::int64_t>(rnd.below(static_cast<std::uint64_t>(last_date - first_date)));
      if (present) {
        int fd = openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) die(dir + "/" + name);
        if (ftruncate(fd, size) != 0) die(dir + "/" + name);
        struct timespec times[2] = {{date, 0}, {date, 0}};
        if (futimens(fd, times) != 0) die(dir + "/" + name);
        close(fd);
      }
      const std::size_t pad = name.size() < 13 ? 13 - name.size() : 1;
      line.assign(name).append(pad, ' ').append(desc).append("\r\n");
      put(exact, line);
      for (std::size_t i = 0; i < name.size(); ++i) line[i] = other_case(line[i]);
      put(mixed, line);
      // Now and then a line that names no file, as lists have between groups.
      if (rnd.below(200) == 0) {
        put(exact, "\r\n");
        put(mixed, "\r\n");
      }
    }
    close_sink(exact);
    close_sink(mixed);
    close(dirfd);
  }
  close_sink(exact_cfg);
  close_sink(mixed_cfg);
  close_sink(areadirs);
  close(rootfd);
  return 0;
}
