#pragma once
// The one place where a file name from the toolkit becomes a name for the
// file functions: encoded as the toolkit encodes names for the file system
// (bytes on POSIX, wide characters on Windows), never converted on our own.
#include <wx/string.h>

#include "common/datei.h"

// Empty when the name cannot be represented for the file system.
Pfad datei_pfad(const wxString& name);
