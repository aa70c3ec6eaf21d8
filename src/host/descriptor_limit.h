#pragma once

namespace talvo::host {

// Raises the soft limit on open descriptors to the hard limit. A run keeps
// every output it stages open until it puts them in place, a few
// descriptors each, and a site (--html-dir) stages a page per 2,000 files:
// the soft limit of 1024 that most systems start with holds only some 300.
void raise_descriptor_limit();

}  // namespace talvo::host
