#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/output_notice.h"

namespace talvo::testing {

using NoticeKind = host::OutputNotice::Kind;

// A notice as it was told, its text copied: a notice's own fields only view
// strings that its teller may free right after telling it.
struct RecordedNotice {
  NoticeKind kind;
  std::string name;
  std::string reason = {};
  std::string restore_reason = {};
  std::uint64_t count = 0;

  bool operator==(const RecordedNotice&) const = default;
};

using RecordedNotices = std::vector<RecordedNotice>;

inline const char* kind_name(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::refused_link: return "refused_link";
    case NoticeKind::refused_hard_link: return "refused_hard_link";
    case NoticeKind::refused_console: return "refused_console";
    case NoticeKind::refused_descriptor: return "refused_descriptor";
    case NoticeKind::refused_input: return "refused_input";
    case NoticeKind::refused_list: return "refused_list";
    case NoticeKind::refused_shared: return "refused_shared";
    case NoticeKind::refused_new_list: return "refused_new_list";
    case NoticeKind::refused_kernel: return "refused_kernel";
    case NoticeKind::refused_device: return "refused_device";
    case NoticeKind::refused_read_stream: return "refused_read_stream";
    case NoticeKind::write_failed: return "write_failed";
    case NoticeKind::not_replaced: return "not_replaced";
    case NoticeKind::left_alone: return "left_alone";
    case NoticeKind::copy_undone: return "copy_undone";
    case NoticeKind::copy_broken: return "copy_broken";
    case NoticeKind::not_removed: return "not_removed";
    case NoticeKind::kept_page: return "kept_page";
    case NoticeKind::refused_case_twin: return "refused_case_twin";
  }
  return "(unknown kind)";
}

// Every field, so that a failed comparison shows which notice differs and how.
inline std::ostream& operator<<(std::ostream& out, const RecordedNotice& n) {
  return out << kind_name(n.kind) << "{name=\"" << n.name << "\", reason=\"" << n.reason << "\", restore_reason=\""
             << n.restore_reason << "\", count=" << n.count << "}";
}

// Keeps the notices told, in order, for a test to compare as values.
class NoticeRecorder : public host::OutputNotices {
 public:
  void notice(const host::OutputNotice& n) override {
    told.push_back({n.kind, std::string(n.name), std::string(n.reason), std::string(n.restore_reason), n.count});
  }

  RecordedNotices told;
};

}  // namespace talvo::testing
