#pragma once
// The user's settings kept between runs: a file in the user's configuration
// folder on Linux, the registry on Windows. Written when the object goes.
#include <wx/confbase.h>

#include <memory>

std::unique_ptr<wxConfigBase> einstellungen();
