#include "app/datei_pfad.h"

namespace {

// fn_str() hands out a buffer of bytes or a wide pointer, depending on the platform.
[[maybe_unused]] const char* roh(const wxScopedCharBuffer& b)
{
    return b.data() ? b.data() : "";
}

[[maybe_unused]] const wchar_t* roh(const wchar_t* p)
{
    return p ? p : L"";
}

} // namespace

Pfad datei_pfad(const wxString& name)
{
    const auto buffer = name.fn_str();
    return Pfad(roh(buffer));
}
