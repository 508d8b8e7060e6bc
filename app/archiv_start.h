#pragma once
// The site's store at the start of a run: opened in the data folder beside the journals, the
// overview rebuilt from it, then handed to the journal's writer.
#include <memory>

class Archiv;
class Journal;
class Uebersicht;

// None without a journal (turned off, or it could not start) or when the
// store cannot be had (said on stderr); `uebersicht` may be none.
std::shared_ptr<Archiv> archiv_starten(Journal* journal, Uebersicht* uebersicht);
