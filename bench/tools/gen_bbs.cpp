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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

void write_all(int fd, const std::string& data, const std::string& what) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n <= 0) die(what);
    done += static_cast<std::size_t>(n);
  }
}

void write_file(int dirfd, const char* name, const std::string& data) {
  int fd = openat(dirfd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) die(name);
  write_all(fd, data, name);
  close(fd);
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
  Random rnd{0x7A1F0BB5ull};
  mkdir(root.c_str(), 0755);
  if (mkdir((root + "/AREAS").c_str(), 0755) != 0 && errno != EEXIST) die(root + "/AREAS");
  if (mkdir((root + "/OUT").c_str(), 0755) != 0 && errno != EEXIST) die(root + "/OUT");

  std::string exact_cfg = "; TALVO benchmark\r\n/D Wrapped\r\nC:\\OUT\\EXACT.TXT\r\n/T\r\n/O\r\n/E C:\\OUT\\EXACT.REP\r\n";
  std::string mixed_cfg = "; TALVO benchmark, names in the other case\r\n/D Wrapped\r\nC:\\OUT\\MIXED.TXT\r\n/T\r\n/O\r\n/E C:\\OUT\\MIXED.REP\r\n";
  std::string areadirs;
  const std::int64_t first_date = 567993600;  // 1 January 1988
  const std::int64_t last_date = 1735603200;  // 31 December 2024

  for (long a = 0; a < areas; ++a) {
    char dirname[16];
    std::snprintf(dirname, sizeof dirname, "A%04ld", a);
    std::string dir = root + "/AREAS/" + dirname;
    if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) die(dir);
    int dirfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirfd < 0) die(dir);
    areadirs += dir + "\n";

    std::string title = "Area " + std::to_string(a) + ": " + kWords[rnd.below(kWordCount)] + " " +
                        kWords[rnd.below(kWordCount)];
    exact_cfg += std::string("C:\\AREAS\\") + dirname + "\\FILES.BBS \"" + title + "\"\r\n";
    mixed_cfg += std::string("C:\\AREAS\\") + dirname + "\\FILESMIX.BBS \"" + title + "\"\r\n";

    std::string exact = "------------------------------------------\r\n " + title + "\r\n\r\n";
    std::string mixed = exact;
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
      std::string mixed_name = name;
      for (char& c : mixed_name) c = other_case(c);
      std::string pad(name.size() < 13 ? 13 - name.size() : 1, ' ');
      exact += name + pad + desc + "\r\n";
      mixed += mixed_name + pad + desc + "\r\n";
      // Now and then a line that names no file, as lists have between groups.
      if (rnd.below(200) == 0) {
        exact += "\r\n";
        mixed += "\r\n";
      }
    }
    write_file(dirfd, "FILES.BBS", exact);
    write_file(dirfd, "FILESMIX.BBS", mixed);
    close(dirfd);
  }
  int rootfd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootfd < 0) die(root);
  write_file(rootfd, "exact.cfg", exact_cfg);
  write_file(rootfd, "mixed.cfg", mixed_cfg);
  write_file(rootfd, "areadirs.txt", areadirs);
  close(rootfd);
  return 0;
}
