#pragma once

// TALVO's version as the build gives it; empty in a build that gives none.
#ifndef TALVO_VERSION
#define TALVO_VERSION ""
#endif
