#include "driver/outcome.h"

namespace talvo::driver {

std::optional<What> refused_input(host::InputRefusal why) {
  switch (why) {
    case host::InputRefusal::device: return What::input_device;
    case host::InputRefusal::written: return What::input_written;
    case host::InputRefusal::none: break;
  }
  return std::nullopt;
}

bool is_failure(What what) {
  switch (what) {
    case What::description_unknown:
    case What::name_style_unknown:
    case What::width_not_understood:
    case What::report_failed:
    case What::parameter_unknown:
    case What::include_failed:
    case What::areafile_unopened:
    case What::privilege_unknown:
    case What::areafile_too_many:
    case What::area_unreadable:
    case What::host_path_parameter:
    case What::rooted_area_line:
    case What::read_failed:
    case What::directory_unreadable:
    case What::lookup_failed:
    case What::name_outside:
    case What::input_device:
    case What::input_written:
    case What::config_read_failed:
    case What::spool_failed:
      return true;
    default:
      return false;
  }
}

bool is_refusal(const Outcome& outcome) {
  using Kind = host::OutputNotice::Kind;
  switch (outcome.what) {
    case What::config_unavailable:
    case What::listing_failed:
    case What::output_failed:
    case What::listing_titled:
      return true;
    case What::output_notice:
      return outcome.notice == Kind::refused_link || outcome.notice == Kind::refused_hard_link ||
             outcome.notice == Kind::refused_console || outcome.notice == Kind::refused_descriptor ||
             outcome.notice == Kind::refused_input ||
             outcome.notice == Kind::refused_list || outcome.notice == Kind::refused_new_list ||
             outcome.notice == Kind::refused_shared || outcome.notice == Kind::refused_case_twin ||
             outcome.notice == Kind::refused_kernel || outcome.notice == Kind::refused_device ||
             outcome.notice == Kind::refused_read_stream;
    default:
      return false;
  }
}

bool keeps_old_outputs(What what) { return what == What::config_read_failed || what == What::spool_failed; }

}  // namespace talvo::driver
