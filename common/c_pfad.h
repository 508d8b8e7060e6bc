#pragma once
// Names for C libraries that open files with fopen() and its kin: bytes on
// POSIX, the system's narrow code page on Windows.
#include <string>

#include "common/datei.h"

// The name of the existing folder or file `pfad` in that form; on Windows its
// short name where the long one does not fit the code page. Empty when there
// is no such name.
std::string c_pfad(const Pfad& pfad);
