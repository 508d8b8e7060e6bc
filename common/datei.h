#pragma once
// The file system as the program uses it. What differs between platforms
// (wide file names, replacing a file all or nothing, the memory bound) lives
// behind this header: datei_posix.cpp or datei_win.cpp, chosen by the build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>

// A file name as the platform's file functions take it: bytes on POSIX,
// wide characters on Windows. Built from a wxString with fn_str().
using Pfad = std::filesystem::path;

// Opens a regular file for reading bytes. nullptr when it is missing or
// unreadable, and for anything that is not a regular file (a folder, a FIFO,
// a device), so that no read can hang or run forever.
std::FILE* datei_lesen_oeffnen(const Pfad& pfad);

// Replaces the file at `ziel` all or nothing. `schreiben` writes the whole new
// content into the stream it is handed (binary) and answers false on failure.
// The new content reaches `ziel` only when every byte was written, flushed and
// synced; on any failure `ziel` stays as it was and no temporary is left.
// A link is followed and its target written; mode (and owner and group where
// allowed) of an existing file are kept; an existing file the user may not
// write is not replaced. The temporary fits wherever the target's name fits.
// Where the folder takes no new file but the file may be written, the file is
// written in place, and only once the whole new content is written aside and
// the disk has reserved its room: without that room the answer is false and
// the old bytes stay as they were.
bool datei_ersetzen(const Pfad& ziel, const std::function<bool(std::FILE*)>& schreiben);

// Bytes of memory the program may still take now: the least of what the
// system reports available and what every memory limit on the process leaves
// (its control groups on Linux, its job object on Windows).
uint64_t speicher_verfuegbar();

// Creates a new file for appending bytes; nullptr (errno set) when it already
// exists or cannot be created, so two runs never share one file.
std::FILE* datei_neu_oeffnen(const Pfad& pfad);

// Opens the file for a lock (datei_sperren), made when it is missing; a link
// is not followed. nullptr (errno set) when it cannot be opened.
std::FILE* sperrdatei_oeffnen(const Pfad& pfad);

// Holds an exclusive lock on the open file `f` until it is closed or the
// process ends (also by a crash); false when another process holds it. The
// lock keeps no one from reading the file.
bool datei_sperren(std::FILE* f);

// Whether another running process holds the lock of datei_sperren on the file.
bool datei_gesperrt(const Pfad& pfad);

// Cuts the file `f` back to its first `laenge` bytes; false (errno set) on failure.
bool datei_kuerzen(std::FILE* f, uint64_t laenge);

// Hands what was written to `f` to the disk itself, so that a power cut
// cannot take it; false (errno set) when that failed.
bool datei_auf_platte(std::FILE* f);

// The user's folder for the program's own data: $XDG_DATA_HOME/zev-datalogger
// (default ~/.local/share/zev-datalogger) on Linux, %LOCALAPPDATA%\ZEV
// DataLogger on Windows. Empty when the system names no such place.
Pfad daten_ordner();
