#pragma once
// What the program calls itself: ZEV_PRODUKT where a person reads it (reports,
// the registry, the Windows data folder, the key ring), ZEV_PROGRAMM where the
// system does (the command, its folders, the start of each line on stderr).
// Macros, so that they join other literals ("..." ZEV_VERSION, L"" ZEV_PRODUKT).
#define ZEV_PRODUKT "ZEV DataLogger"
#define ZEV_PROGRAMM "zev-datalogger"

// The caption of every error message box.
constexpr char FEHLER_TITEL[] = "Fehler";
