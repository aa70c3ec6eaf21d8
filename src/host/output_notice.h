#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace talvo::host {

// What befell an output, told as it happens. The file system only says what
// it was; the run decides how it is shown (the console, --check, ...).
struct OutputNotice {
  enum class Kind {
    refused_link,       // it would follow a symbolic link of a user other than the running one and root; reason: its owner
    refused_hard_link,  // written in place, it would write a file of count links in a directory that reason can write
    refused_console,    // it names the console's descriptor
    refused_descriptor, // it names a descriptor (count) that was not open when TALVO started
    refused_input,   // it would replace a file the run reads
    refused_list,    // it would replace a FILES.BBS or AREA.DAT
    refused_shared,  // another output of this run writes the same file
    refused_new_list,  // it would create a new file named FILES.BBS or AREA.DAT
    refused_kernel,    // it is on a file system of the kernel; reason: which (procfs, sysfs, ...)
    refused_device,    // it is a device, but neither a terminal nor the null device
    refused_read_stream,  // it names a descriptor open on a file that the run reads
    write_failed,    // a write into it failed (name: the output, or the directory of a scratch file)
    not_replaced,    // it could not be put in place; reason: the system's word for why
    left_alone,      // it stays as it was because another output could not be put in place
    copy_undone,     // copying it in place failed (reason), and its old contents were written back
    copy_broken,     // copying it in place failed (reason), and so did writing its old contents back (restore_reason)
    not_removed,     // a file of an earlier run that this one no longer writes could not be removed (reason)
    kept_page,       // a page of an earlier run that this one no longer writes is kept (reason: why)
    refused_case_twin,  // a page whose name the file system takes for a file of another letter case (reason: its name)
  };
  Kind kind;
  std::string_view name;    // as the configuration or the command line gave it
  std::string_view reason;  // not_replaced, refused_link, refused_hard_link, copy_undone, copy_broken
  std::string_view restore_reason = {};  // copy_broken only
  std::uint64_t count = 0;  // refused_hard_link, refused_descriptor
};

// Why an output would be refused, as --check asks before anything is made.
struct OutputRefusal {
  OutputNotice::Kind kind;
  std::string reason;
  std::uint64_t count = 0;
};

// Where the outputs' notices go.
class OutputNotices {
 public:
  virtual ~OutputNotices() = default;
  virtual void notice(const OutputNotice& notice) = 0;
};

}  // namespace talvo::host
