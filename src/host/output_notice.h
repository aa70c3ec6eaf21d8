#pragma once
#include <string_view>

namespace talvo::host {

// What befell an output, told as it happens. The file system only says what
// it was; the run decides how it is shown (the console, --check, ...).
struct OutputNotice {
  enum class Kind {
    refused_link,    // it would follow a symbolic link that another user owns in a shared sticky directory
    refused_input,   // it would replace a file the run reads
    refused_list,    // it would replace a FILES.BBS or AREA.DAT
    refused_shared,  // another output of this run writes the same file
    refused_new_list,  // it would create a new file named FILES.BBS or AREA.DAT
    write_failed,    // a write into it failed (name: the output, or the directory of a scratch file)
    not_replaced,    // it could not be put in place; reason: the system's word for why
    left_alone,      // it stays as it was because another output could not be put in place
    copy_undone,     // copying it in place failed (reason), and its old contents were written back
    copy_broken,     // copying it in place failed (reason), and so did writing its old contents back (restore_reason)
  };
  Kind kind;
  std::string_view name;    // as the configuration or the command line gave it
  std::string_view reason;  // not_replaced, copy_undone, copy_broken
  std::string_view restore_reason = {};  // copy_broken only
};

// Where the outputs' notices go.
class OutputNotices {
 public:
  virtual ~OutputNotices() = default;
  virtual void notice(const OutputNotice& notice) = 0;
};

}  // namespace talvo::host
