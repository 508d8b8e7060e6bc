/*
 * POSIX paths are already bytes, so the name passes through unchanged.
 */
#include "common/c_pfad.h"

std::string c_pfad(const Pfad& pfad)
{
    return pfad.native();
}
