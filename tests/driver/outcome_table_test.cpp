#include "driver/outcome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "driver/console_report.h"

namespace talvo::driver {
namespace {

// Sample values for the fields that a row names, each one that a text
// shows easy to find in it.
Outcome sample(const OutcomeRow& row) {
  Outcome o{.what = row.what};
  const std::uint32_t f = row.fields;
  if (f & field::line) o.line = 4711;
  o.line_text = "X:\\LINE\\TEXT";
  if (f & field::keyword) o.keyword = 'K';
  if (f & field::name) o.name = "NAME.TXT";
  if (f & field::dir) o.dir = "/sample/dir";
  if (f & field::keys) o.keys = "KEYS";
  if (f & field::prefix) o.prefix = "PREFIX";
  if (f & field::reason) o.reason = "REASON";
  if (f & field::restore_reason) o.restore_reason = "RESTORE";
  if (f & field::notice) o.notice = host::OutputNotice::Kind::copy_broken;
  if (f & field::output) o.output = OutputKind::atom;
  if (f & field::value) o.value = 3141;
  if (f & field::requested) o.requested = 2718;
  if (f & field::on) o.on = false;
  if (f & field::area) {
    o.area.files = 1200;
    o.area.missing = 34;
  }
  if (f & field::totals) o.totals = {.areas = 56, .files = 7800, .missing = 90};
  if (f & field::error) o.error = ENOENT;
  if (f & field::listed) o.listed = "LISTED.ZIP";
  if (f & field::there) o.there = "long-name-there.zip";
  return o;
}

// What a field looks like in a text, for the fields that show as words or
// numbers (the keyword and a switch pick a text's words instead).
std::vector<std::string> shown_as(const OutcomeRow& row) {
  std::vector<std::string> shown;
  const std::uint32_t f = row.fields;
  if (f & field::line) shown.push_back("4711");
  if (f & field::name) shown.push_back("NAME.TXT");
  if (f & field::dir) shown.push_back("/sample/dir");
  if (f & field::keys) shown.push_back("KEYS");
  if (f & field::prefix) shown.push_back("PREFIX");
  if (f & field::reason) shown.push_back("REASON");
  if (f & field::restore_reason) shown.push_back("RESTORE");
  if (f & field::output) shown.push_back("Atom feed");
  // A count of names shows as how many more there are.
  if (f & field::value) shown.push_back(row.what == What::lookup_failed || row.what == What::name_outside ? "3140 more" : "3141");
  if (f & field::requested) shown.push_back("2718");
  if (f & field::area) shown.push_back("1234");
  if (f & field::totals) shown.push_back("7800");
  if (f & field::error) shown.push_back(std::strerror(ENOENT));
  if (f & field::listed) shown.push_back("LISTED.ZIP");
  if (f & field::there) shown.push_back("long-name-there.zip");
  return shown;
}

TEST(OutcomeTable, EveryRowRendersAsItSaysOnTheConsoleUnderQuietAndUnderCheck) {
  ASSERT_EQ(outcome_rows().size(), static_cast<std::size_t>(What::characters_lacking) + 1);
  for (const OutcomeRow& row : outcome_rows()) {
    SCOPED_TRACE(::testing::Message() << "What #" << static_cast<int>(row.what));
    EXPECT_EQ(&outcome_row(row.what), &row);
    const Outcome o = sample(row);
    const std::string console = console_text(o);
    const std::string quiet = quiet_text(o, "");
    const std::string check = check_text(o, "");
    EXPECT_EQ(console.empty(), row.console == ConsoleShape::not_shown) << console;
    EXPECT_EQ(quiet.empty(), row.quiet == QuietShape::not_shown) << quiet;
    EXPECT_EQ(check.empty(), row.check == CheckUse::not_shown) << check;
    // A row's own texts are there where it uses them.
    EXPECT_EQ(row.console_text != nullptr, row.console == ConsoleShape::own);
    EXPECT_EQ(row.check_text != nullptr, row.check_form == CheckText::own && row.check != CheckUse::not_shown);
    if (row.console == ConsoleShape::line || row.console == ConsoleShape::framed ||
        row.console == ConsoleShape::numbered || row.quiet != QuietShape::not_shown) {
      EXPECT_FALSE(outcome_text(o).empty());
    }
    // Every console text ends its line but those that leave it open for
    // the next message, and no --quiet or --check text has a line end of its own.
    if (!console.empty() && console.back() != '\n') {
      EXPECT_TRUE(console.ends_with(": ")) << console;
    }
    EXPECT_EQ(quiet.find('\n'), std::string::npos) << quiet;
    EXPECT_EQ(check.find('\n'), std::string::npos) << check;
    // Each field that the row fills is shown by one of its texts at least.
    std::string all = console;
    all.append("|").append(quiet).append("|").append(check);
    // An output notice shows the count of only some kinds.
    if (row.fields & field::notice) {
      Outcome counted = o;
      counted.notice = host::OutputNotice::Kind::refused_descriptor;
      all.append("|").append(console_text(counted));
    }
    for (const std::string& value : shown_as(row)) EXPECT_NE(all.find(value), std::string::npos) << value << " in " << all;
  }
}

TEST(OutcomeTable, FailuresAndRefusalsReachTheOperatorUnderQuietWithTheirReasonAndTheDriveHint) {
  for (const OutcomeRow& row : outcome_rows()) {
    Outcome o = sample(row);
    o.notice = host::OutputNotice::Kind::refused_input;
    if (!row.failure && !is_refusal(o)) continue;
    SCOPED_TRACE(::testing::Message() << "What #" << static_cast<int>(row.what));
    o.error = ENOENT;
    const std::string quiet = quiet_text(o, "");
    if (row.refusal == Refusal::by_notice) {
      EXPECT_EQ(quiet, notice_text(o));
      continue;
    }
    EXPECT_NE(quiet.find(std::strerror(ENOENT)), std::string::npos) << quiet;
    EXPECT_NE(quiet.find(" (drive X: has no --drive mapping"), std::string::npos) << quiet;
    EXPECT_EQ(quiet_text(o, "X").find("drive X:"), std::string::npos);
  }
}

TEST(OutcomeTable, CountsFailuresRefusalsAndOldFilesKeptByTheirRows) {
  struct Case {
    What what;
    host::OutputNotice::Kind notice;
    bool failure;
    bool refusal;
    bool keeps_old;
  };
  using Kind = host::OutputNotice::Kind;
  const Case cases[] = {
      {What::run_started, Kind::write_failed, false, false, false},
      {What::listing_failed, Kind::write_failed, false, true, false},
      {What::listing_titled, Kind::write_failed, false, true, false},
      {What::include_failed, Kind::write_failed, true, false, false},
      {What::host_path_parameter, Kind::write_failed, true, false, false},
      {What::config_read_failed, Kind::write_failed, true, false, true},
      {What::spool_failed, Kind::write_failed, true, false, true},
      {What::list_names_no_file, Kind::write_failed, false, false, false},
      {What::output_notice, Kind::refused_shared, false, true, false},
      {What::output_notice, Kind::refused_read_stream, false, true, false},
      {What::output_notice, Kind::not_replaced, false, false, false},
      {What::output_notice, Kind::kept_page, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "What #" << static_cast<int>(c.what));
    EXPECT_EQ(is_failure(c.what), c.failure);
    EXPECT_EQ(is_refusal(Outcome{.what = c.what, .notice = c.notice}), c.refusal);
    EXPECT_EQ(keeps_old_outputs(c.what), c.keeps_old);
  }
}

}  // namespace
}  // namespace talvo::driver
