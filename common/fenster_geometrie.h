#pragma once
// Where a second window (the overview, a history) opens beside the main window.
#include <optional>
#include <vector>

struct Rechteck {
    int x = 0, y = 0, breite = 0, hoehe = 0;
    int rechts() const { return x + breite; }
    int unten() const { return y + hoehe; }
    bool operator==(const Rechteck& r) const
    {
        return x == r.x && y == r.y && breite == r.breite && hoehe == r.hoehe;
    }
};

// The place for a window of the wanted size, given the main window and the
// screens' work areas: the user's saved place while any screen still shows a
// good part of it; else beside the main window where a screen has room; else
// on the main window's screen at the side with more room, covering as little
// of the main window as it can and never more than a third of its width.
// Windows in `meiden` (the overview, for a history) are not covered either
// while a screen has a free place for the whole window beside one of them.
Rechteck fenster_platz(const Rechteck& haupt, const std::vector<Rechteck>& schirme, int breite, int hoehe,
                       const std::optional<Rechteck>& gespeichert, const std::vector<Rechteck>& meiden = {});
