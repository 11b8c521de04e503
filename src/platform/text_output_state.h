// State shared by the platform implementations of text output; not for callers.
#pragma once

// Set when a text could not be formatted, so the run cannot end as a success with it lost.
extern bool g_text_output_failed;
