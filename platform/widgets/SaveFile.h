#pragma once

#include <string>

class QByteArray;

// Saving a file the user named, as every save of the program does it.

// A file's name (without its folder) as a message shows it, in double quotes.
std::string QuotedFileName(const std::string& path);

// True when `path` names a file or a link (its target missing or not) and
// the user said no to replacing it; a folder is left for the save to refuse.
bool RefusedReplacing(const std::string& path);

// Writes `data` to `path` whole or not at all: the data goes to a temporary
// file beside it that is renamed over `path` once complete. A link at `path`
// is replaced itself: the file it leads to is never written. Throws Exception
// ("Cannot save "name": reason") when that fails or `path` is a folder.
void SaveWholeFile(const std::string& path, const QByteArray& data);
