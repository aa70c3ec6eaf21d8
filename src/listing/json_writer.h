#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/output.h"
#include "listing/catalogue.h"
#include "listing/presentation.h"
#include "listing/text_conversion.h"

namespace talvo::listing {

// The catalogue as one JSON document (RFC 8259, UTF-8), written into out as
// the events come: nothing is held back but the entry whose description may
// still get continuation lines. Text from the lists, the titles and the
// configuration goes through text (the input code page); host paths are
// taken as UTF-8. shown gives the feed's title and the files marked new.
// made_at (seconds since the epoch) is the run's start. The document's shape
// is in the manual, talvo(1), and in doc/catalogue.schema.json.
std::unique_ptr<CatalogueWriter> make_json_writer(std::unique_ptr<host::Output> out,
                                                  TextConversion text, Presentation shown,
                                                  std::int64_t made_at);

// Appends text (UTF-8) to json as a JSON string, quotes included: quotes,
// backslashes and control bytes escaped, each byte that is no part of a
// well-formed UTF-8 character replaced by U+FFFD.
void append_json_string(std::string& json, std::string_view text);

}  // namespace talvo::listing
