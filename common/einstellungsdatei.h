#pragma once
// Whether a settings file is one the toolkit's reader takes as it is: plain C++.
#include <string_view>

// True when `inhalt` is UTF-8 text (a byte order mark allowed) without NUL
// bytes whose every line is blank, a comment (`;`, `#`), a group `[name]` or
// `key=value` with a key. Anything else the reader would complain about in a
// message box, or assert on (a line `=40`), before the window appears.
bool einstellungen_lesbar(std::string_view inhalt);
