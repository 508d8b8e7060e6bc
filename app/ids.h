#pragma once
// Fixed identifiers: they tie menu items, the timer and the reader's event to their handlers.

enum {
    ID_ZEV_DATALOGGERFRM = 1,
    ID_GRID = 1001,
    ID_MNU_CONFIG_OPEN = 1004,
    ID_MNU_LOG_OPEN = 1006,
    ID_MNU_LOG_SAVE = 1007,
    ID_MNU_EXIT = 1008,
    ID_TIMER_CONNECT = 1009,
    ID_MNU_CONFIG_SAVE_AS = 1010,
    ID_MNU_PAG_ADD = 1011,
    ID_MNU_CONFIG_SAVE = 1012,
    ID_MNU_UEBERSICHT = 1013,
    ID_TIMER_ANZEIGE = 1014,
    ID_MNU_BROKER = 1015,
    // Ansicht > Suchen..., F3, Shift+F3.
    ID_MNU_SUCHEN = 1020,
    ID_MNU_WEITERSUCHEN = 1021,
    ID_MNU_RUECKWAERTS = 1022,
    // Ansicht > Teilnehmerverzeichnis...
    ID_MNU_VERZEICHNIS = 1030,
    // Ansicht > Prüfungen...
    ID_MNU_PRUEFUNGEN = 1031,
};

// Posted by the reader thread as a wxEVT_COMMAND_TEXT_UPDATED event.
constexpr int READER_EVENT_ID = 100000;
