#pragma once
#include <string_view>

// The raw stored text of a message number (escapes unprocessed), empty when missing.
std::string_view MessageTableLookup(int number);
