#pragma once
// The system asking the program to end (logout, shutdown, Ctrl+C in a
// terminal) ends it as Datei > Beenden does when the user answers "Nein":
// nobody is there to answer the question.

// Installs that for the program's main window (ende_gtk.cpp, ende_msw.cpp).
void ende_abfangen();
