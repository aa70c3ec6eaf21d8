#pragma once
// The door to the machinery that puts outputs in place: the rest of TALVO
// includes this header alone from src/host/output/. Behind it stay the
// copy in place of a file of several links and the signals that hold a
// commit off until it is done.

#include "host/output/fd_writer.h"          // buffered writing to a descriptor
#include "host/output/output_path.h"        // the way to an output, links judged
#include "host/output/output_target.h"      // names never to be replaced
#include "host/output/replacing_output.h"   // outputs written aside, then committed
#include "host/output/spool_file.h"         // scratch files for text written out later
#include "host/output/start_descriptors.h"  // outputs that name a descriptor open at start
