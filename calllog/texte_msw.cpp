#include "calllog/texte.h"

#include <string>
#include <unordered_map>

// Windows draws a text as fast as it measures it: only the sizes are kept.
struct Texte::Daten {
    std::unordered_map<std::string, wxSize> groessen;
    wxFont font;
};

Texte::Texte() : d_(std::make_unique<Daten>()) {}

Texte::~Texte() = default;

wxSize Texte::messen(wxDC& dc, std::string_view text)
{
    // A few screens of texts: the rows that scroll by.
    if (dc.GetFont() != d_->font || d_->groessen.size() > 4096) {
        d_->groessen.clear();
        d_->font = dc.GetFont();
    }
    auto groesse = d_->groessen.find(std::string(text));
    if (groesse == d_->groessen.end())
        groesse = d_->groessen.emplace(text, dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size()))).first;
    return groesse->second;
}

void Texte::zeichnen(wxDC& dc, std::string_view text, int x, int y)
{
    dc.DrawText(wxString::FromUTF8(text.data(), text.size()), x, y);
}
