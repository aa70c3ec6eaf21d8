#include "driver/outcome.h"

namespace talvo::driver {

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
    case What::read_failed:
    case What::directory_unreadable:
    case What::config_read_failed:
    case What::spool_failed:
      return true;
    default:
      return false;
  }
}

bool keeps_old_outputs(What what) { return what == What::config_read_failed || what == What::spool_failed; }

}  // namespace talvo::driver
