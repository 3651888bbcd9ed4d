#pragma once
// Files as the operating system has them: opening by a UTF-8 path, putting written bytes on the
// disk, and replacing a file by a new one in a single step.
#include <cstdio>
#include <string>

namespace platform {

// std::fopen for a UTF-8 path (wide-character on Windows, so that "Zoë" works).
std::FILE* OpenFile(const std::string& path, const char* mode);

// Flushes the stream and asks the system to put its bytes on the disk; false on failure, with errno
// (or its nearest meaning) set.
bool FlushToDisk(std::FILE* file);

// Puts `fresh`, completely written and flushed, in the place of `target` in one step: the target is
// either the old file or the new one, never neither or half of one, and the old file is never
// deleted first. Done: the replacement is on the disk. Failed (reason in error): the target is as it
// was and `fresh` still there. NotOnDisk (reason in error): replaced, but the system could not
// confirm that the replacement itself reached the disk.
enum class TReplaced { Done, NotOnDisk, Failed };
TReplaced PutInPlace(const std::string& fresh, const std::string& target, std::string& error);

}  // namespace platform
