#include "calllog/vorrat.h"

// Windows scrolls a window by moving its pixels and repaints only what
// scrolled in: nothing to keep.
struct Vorrat::Daten {};

Vorrat::Vorrat() = default;

Vorrat::~Vorrat() = default;

void Vorrat::binden(wxWindow*, std::function<int()>, Neu) {}
