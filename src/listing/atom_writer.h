#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/local_date.h"
#include "host/output.h"
#include "listing/catalogue.h"
#include "listing/text_conversion.h"

namespace talvo::listing {

// What the Atom feed is about, handed down as plain values.
struct AtomSettings {
  // The feed's title and author, and part of every id (UTF-8).
  std::string title = "File catalogue";
  // Files last written on this local date (year, month, day) or later are
  // the feed's entries; none: no file is (--new-days 0).
  std::optional<host::DateTime> since;
  // Where the feed itself is fetched from (--feed-url, absolute): its
  // rel="self" link, and the base of its relative links. Empty: neither.
  std::string feed_url;
};

// The most entries a feed holds: the newest files.
inline constexpr std::size_t kMaxAtomEntries = 500;

// The new files of the catalogue as an Atom feed (RFC 4287, UTF-8): one entry
// per file found on disk and last written on settings.since or later, newest
// first (files of the same time in catalogue order), at most
// kMaxAtomEntries. Only that many entries are held while the events come;
// the feed is written when the run ends. Text from the lists goes through
// text (the input code page). made_at (seconds since the epoch, the run's
// start) is the feed's time when it has no entry. The feed's shape is in
// the manual, talvo(1).
std::unique_ptr<CatalogueWriter> make_atom_writer(std::unique_ptr<host::Output> out, TextConversion text,
                                                  AtomSettings settings, std::int64_t made_at);

// Appends UTF-8 text to xml as XML 1.0 character data: & < > escaped (and "
// too for an attribute value), CR as a reference so that it survives
// parsing, and each character that XML 1.0 does not allow (C0 controls but
// TAB, LF and CR; U+FFFE, U+FFFF) or byte that is no part of a well-formed
// UTF-8 character as U+FFFD.
void append_xml_text(std::string& xml, std::string_view text, bool attribute = false);

}  // namespace talvo::listing
