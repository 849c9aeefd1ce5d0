#pragma once
#include <string>
#include <string_view>

// Writes `contents` to `path` through a temporary file in the same folder that is renamed
// over the target only after it was written, synced and closed. A symbolic link is followed,
// so the file it points to is replaced, not the link. False on any failure; the previous
// file is then untouched and no temporary file remains. Every file the program writes goes
// through here, so a crash or a full disk never costs the previous version.
bool WriteFileReplacing(const std::string& path, std::string_view contents);
