#include "calllog/texte.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

namespace {

// Characters whose glyph does not depend on its neighbours in the fonts a
// desktop uses: what numbers, times and addresses are made of. A pair that
// the font kerns or joins is found when it first turns up.
constexpr std::string_view EINFACH = "0123456789 /:.-";

constexpr int stelle(unsigned char c)
{
    const size_t i = EINFACH.find(char(c));
    return i == std::string_view::npos ? -1 : int(i);
}

constexpr auto STELLEN = [] {
    std::array<signed char, 256> s{};
    for (int c = 0; c < 256; ++c)
        s[size_t(c)] = static_cast<signed char>(stelle(static_cast<unsigned char>(c)));
    return s;
}();

constexpr size_t N = EINFACH.size();

// The one run of glyphs of a one-line layout, or null.
PangoGlyphItem* einziger_lauf(PangoLayout* layout)
{
    if (pango_layout_get_line_count(layout) != 1)
        return nullptr;
    GSList* runs = pango_layout_get_line_readonly(layout, 0)->runs;
    return runs && !runs->next ? static_cast<PangoGlyphItem*>(runs->data) : nullptr;
}

bool gleiche_glyphe(const PangoGlyphInfo& a, const PangoGlyphInfo& b)
{
    return a.glyph == b.glyph && a.geometry.width == b.geometry.width &&
           a.geometry.x_offset == b.geometry.x_offset && a.geometry.y_offset == b.geometry.y_offset;
}

} // namespace

// Pango shapes a text anew for every layout, which was most of what a cell
// cost; a kept layout is only drawn. The layouts are made as the toolkit's
// cairo context makes them for DrawText and GetTextExtent, so the pixels and
// sizes are the same. Texts made only of EINFACH's characters (row numbers,
// times, addresses, new at every update when rows arrive fast) are not laid
// out at all: their glyphs, shaped once a character, are drawn in a row.
struct Texte::Daten {
    PangoContext* context = nullptr;
    // A kept layout and its size, which Pango would work out again at every
    // asking.
    struct Eintrag {
        PangoLayout* layout;
        wxSize groesse;
    };
    // Two generations: a text drawn lately is kept when the older one goes.
    std::unordered_map<std::string, Eintrag> layouts, alte;
    wxFont font;
    // What the context was last set up from: the font options of the
    // surface and of the cairo context, and the cairo matrix's scaling.
    cairo_font_options_t* flaeche = cairo_font_options_create();
    cairo_font_options_t* optionen = cairo_font_options_create();
    cairo_font_options_t* probe = cairo_font_options_create();
    double matrix[4] = {};

    // The font's glyphs of EINFACH's characters, as a layout of each alone
    // gives them; all from one font with one baseline and height.
    enum Stand : unsigned char { OFFEN, JA, NEIN };
    std::array<Stand, N> zeichen{};
    std::array<PangoGlyphInfo, N> glyphen{};
    // Whether two characters side by side keep their own glyphs.
    std::array<Stand, N * N> paare{};
    PangoFont* glyph_font = nullptr;
    int grundlinie = 0, hoehe = 0;
    PangoLayout* versuch = nullptr;
    PangoGlyphString* kette = pango_glyph_string_new();
    // The text whose glyphs `kette` holds: a text is measured, then drawn.
    std::string in_kette;

    ~Daten()
    {
        leeren();
        if (context)
            g_object_unref(context);
        for (cairo_font_options_t* o : {flaeche, optionen, probe})
            cairo_font_options_destroy(o);
        pango_glyph_string_free(kette);
    }

    // Pango takes every update of the context for a change, after which
    // each layout is laid out anew: the context is updated only when what
    // it depends on has changed.
    void anpassen(cairo_t* cr)
    {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        const double neu[4] = {m.xx, m.yx, m.xy, m.yy};
        bool gleich = context && std::equal(neu, neu + 4, matrix);
        cairo_surface_get_font_options(cairo_get_target(cr), probe);
        gleich = gleich && cairo_font_options_equal(probe, flaeche);
        std::swap(probe, flaeche);
        cairo_get_font_options(cr, probe);
        gleich = gleich && cairo_font_options_equal(probe, optionen);
        std::swap(probe, optionen);
        if (gleich)
            return;
        std::copy(neu, neu + 4, matrix);
        if (!context)
            context = pango_cairo_create_context(cr);
        else
            pango_cairo_update_context(cr, context);
        // The glyphs and sizes may differ in the new set-up.
        glyphen_vergessen();
        for (auto* generation : {&layouts, &alte})
            for (auto& [text, eintrag] : *generation)
                eintrag.groesse = wxDefaultSize;
    }

    void glyphen_vergessen()
    {
        zeichen.fill(OFFEN);
        paare.fill(OFFEN);
        in_kette.clear();
        if (glyph_font)
            g_object_unref(glyph_font);
        glyph_font = nullptr;
        if (versuch)
            g_object_unref(versuch);
        versuch = nullptr;
    }

    void leeren()
    {
        for (auto* generation : {&layouts, &alte}) {
            for (auto& [text, eintrag] : *generation)
                g_object_unref(eintrag.layout);
            generation->clear();
        }
        glyphen_vergessen();
    }

    // Sets up the context for cr and the DC's font.
    void vorbereiten(wxDC& dc, cairo_t* cr)
    {
        if (dc.GetFont() != font) {
            leeren();
            font = dc.GetFont();
        }
        anpassen(cr);
    }

    PangoLayout* neues_layout(std::string_view text)
    {
        PangoLayout* neu = pango_layout_new(context);
        // The toolkit scales its fonts by the screen's font resolution.
        GdkScreen* screen = gdk_screen_get_default();
        const float faktor = screen ? float(gdk_screen_get_resolution(screen) / 96.0) : 1.0f;
        const wxFont skaliert = faktor == 1.0f ? font : font.Scaled(faktor);
        pango_layout_set_font_description(neu, skaliert.GetNativeFontInfo()->description);
        // The toolkit draws a text that is not UTF-8 as nothing.
        if (g_utf8_validate(text.data(), gssize(text.size()), nullptr))
            pango_layout_set_text(neu, text.data(), int(text.size()));
        font.GTKSetPangoAttrs(neu);
        return neu;
    }

    // The text's layout for drawing on the context, kept while it is drawn lately.
    Eintrag& layout(std::string_view text)
    {
        const std::string schluessel(text);
        auto gefunden = layouts.find(schluessel);
        if (gefunden != layouts.end())
            return gefunden->second;
        // Enough for a site's names and a few screens of other texts.
        if (layouts.size() >= 2048) {
            for (auto& [alt, eintrag] : alte)
                g_object_unref(eintrag.layout);
            alte = std::move(layouts);
            layouts.clear();
        }
        Eintrag neu{nullptr, wxDefaultSize};
        if (auto alt = alte.find(schluessel); alt != alte.end()) {
            neu = alt->second;
            alte.erase(alt);
        } else {
            neu.layout = neues_layout(text);
        }
        return layouts.emplace(schluessel, neu).first->second;
    }

    // The glyphs of a text of one or two of EINFACH's characters laid out
    // alone, if they are one run of one font and one glyph a character.
    PangoGlyphItem* probieren(const char* text, int laenge)
    {
        if (!versuch)
            versuch = neues_layout("");
        pango_layout_set_text(versuch, text, laenge);
        PangoGlyphItem* lauf = einziger_lauf(versuch);
        return lauf && lauf->glyphs->num_glyphs == laenge && lauf->item->analysis.font ? lauf : nullptr;
    }

    bool zeichen_pruefen(int i)
    {
        if (zeichen[size_t(i)] != OFFEN)
            return zeichen[size_t(i)] == JA;
        zeichen[size_t(i)] = NEIN;
        PangoGlyphItem* lauf = probieren(&EINFACH[size_t(i)], 1);
        if (!lauf)
            return false;
        const int linie = pango_layout_get_baseline(versuch);
        int breite = 0, h = 0;
        pango_layout_get_pixel_size(versuch, &breite, &h);
        if (!glyph_font) {
            glyph_font = PANGO_FONT(g_object_ref(lauf->item->analysis.font));
            grundlinie = linie;
            hoehe = h;
        } else if (lauf->item->analysis.font != glyph_font || linie != grundlinie || h != hoehe) {
            return false;
        }
        glyphen[size_t(i)] = lauf->glyphs->glyphs[0];
        zeichen[size_t(i)] = JA;
        return true;
    }

    bool paar_pruefen(int a, int b)
    {
        Stand& stand = paare[size_t(a) * N + size_t(b)];
        if (stand == OFFEN) {
            const char paar[2] = {EINFACH[size_t(a)], EINFACH[size_t(b)]};
            PangoGlyphItem* lauf = probieren(paar, 2);
            const bool eigene = lauf && lauf->item->analysis.font == glyph_font &&
                                gleiche_glyphe(lauf->glyphs->glyphs[0], glyphen[size_t(a)]) &&
                                gleiche_glyphe(lauf->glyphs->glyphs[1], glyphen[size_t(b)]);
            stand = eigene ? JA : NEIN;
        }
        return stand == JA;
    }

    // The text's glyphs in `kette` if it can be drawn without a layout.
    bool einfach(std::string_view text)
    {
        if (!in_kette.empty() && text == in_kette)
            return true;
        if (text.empty() || font.GetUnderlined() || font.GetStrikethrough())
            return false;
        int vorige = -1;
        for (const char c : text) {
            const int i = STELLEN[static_cast<unsigned char>(c)];
            if (i < 0 || !zeichen_pruefen(i) || (vorige >= 0 && !paar_pruefen(vorige, i)))
                return false;
            vorige = i;
        }
        pango_glyph_string_set_size(kette, int(text.size()));
        for (size_t k = 0; k < text.size(); ++k) {
            kette->glyphs[k] = glyphen[size_t(STELLEN[static_cast<unsigned char>(text[k])])];
            kette->log_clusters[k] = int(k);
        }
        in_kette = text;
        return true;
    }
};

Texte::Texte() : d_(std::make_unique<Daten>()) {}

Texte::~Texte() = default;

wxSize Texte::messen(wxDC& dc, std::string_view text)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc)
        return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size()));
    d_->vorbereiten(dc, static_cast<cairo_t*>(gc->GetNativeContext()));
    if (d_->einfach(text)) {
        // As the layout rounds its extents: the width up to whole pixels.
        return wxSize(PANGO_PIXELS_CEIL(pango_glyph_string_get_width(d_->kette)), d_->hoehe);
    }
    Daten::Eintrag& eintrag = d_->layout(text);
    if (eintrag.groesse == wxDefaultSize)
        pango_layout_get_pixel_size(eintrag.layout, &eintrag.groesse.x, &eintrag.groesse.y);
    return eintrag.groesse;
}

void Texte::zeichnen(wxDC& dc, std::string_view text, int x, int y)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || text.empty()) {
        dc.DrawText(wxString::FromUTF8(text.data(), text.size()), x, y);
        return;
    }
    cairo_t* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    d_->vorbereiten(dc, cr);
    const wxColour farbe = dc.GetTextForeground();
    cairo_set_source_rgba(cr, farbe.Red() / 255.0, farbe.Green() / 255.0, farbe.Blue() / 255.0,
                          farbe.Alpha() / 255.0);
    if (d_->einfach(text)) {
        // Where the layout puts its line: on its baseline.
        cairo_move_to(cr, x, y + d_->grundlinie / double(PANGO_SCALE));
        pango_cairo_show_glyph_string(cr, d_->glyph_font, d_->kette);
        return;
    }
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, d_->layout(text).layout);
}
