#pragma once
// Files as the Windows C runtime's text mode handles them, on every platform.
#include <functional>
#include <string>

// Reads the whole file: CR LF arrives as LF, a byte 0x1A ends the file.
// False when the file cannot be opened or read.
bool text_lesen(const std::string& path, std::string& out);

// Writes text with every LF as CR LF (a lone CR stays one byte) into a new
// file beside `path` and moves it into place only when every byte was
// written and the file closed cleanly. On any failure the old file stays
// as it was and the answer is false.
bool text_schreiben(const std::string& path, const std::string& text);

// Like text_schreiben, for text too large to hold at once: `weiter` gets an
// empty string, appends the next piece to it and answers false once that
// piece was the last one.
bool text_schreiben_stueckweise(const std::string& path,
                                const std::function<bool(std::string&)>& weiter);

// The reading rules alone, in place: CR LF becomes LF, 0x1A ends the text.
void textmodus_lesen(std::string& bytes);

// The writing rule alone: appends `text` to `out` with every LF as CR LF.
void textmodus_schreiben(const std::string& text, std::string& out);
