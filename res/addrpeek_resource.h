// The contents of addrpeek's own version resource, from the values the build keeps for it.
#pragma once

#include "version_block_writer.h"

// Returns addrpeek's version resource: fixed part, the "041004E4" string table and its translation.
VersionResource AddrpeekVersionResource();
