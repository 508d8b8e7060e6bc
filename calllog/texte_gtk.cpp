#include "calllog/texte.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include <gtk/gtk.h>
#include <pango/pangocairo.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>

// Pango shapes a text anew for every layout, which was most of what a cell
// cost; a kept layout is only drawn. The layouts are made as the toolkit's
// cairo context makes them for DrawText and GetTextExtent, so the pixels and
// sizes are the same.
struct Texte::Daten {
    PangoContext* context = nullptr;
    std::unordered_map<std::string, PangoLayout*> layouts;
    wxFont font;
    // What the context was last set up from: the font options of the
    // surface and of the cairo context, and the cairo matrix's scaling.
    cairo_font_options_t* flaeche = cairo_font_options_create();
    cairo_font_options_t* optionen = cairo_font_options_create();
    cairo_font_options_t* probe = cairo_font_options_create();
    double matrix[4] = {};

    ~Daten()
    {
        leeren();
        if (context)
            g_object_unref(context);
        for (cairo_font_options_t* o : {flaeche, optionen, probe})
            cairo_font_options_destroy(o);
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
    }

    void leeren()
    {
        for (auto& [text, layout] : layouts)
            g_object_unref(layout);
        layouts.clear();
    }

    // The text's layout for drawing on cr in the DC's font.
    PangoLayout* layout(wxDC& dc, cairo_t* cr, std::string_view text)
    {
        // A few screens of texts: the rows that scroll by.
        if (dc.GetFont() != font || layouts.size() > 1024) {
            leeren();
            font = dc.GetFont();
        }
        anpassen(cr);
        auto gefunden = layouts.find(std::string(text));
        if (gefunden != layouts.end())
            return gefunden->second;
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
        layouts.emplace(text, neu);
        return neu;
    }
};

Texte::Texte() : d_(std::make_unique<Daten>()) {}

Texte::~Texte() = default;

wxSize Texte::messen(wxDC& dc, std::string_view text)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc)
        return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size()));
    int breite = 0, hoehe = 0;
    pango_layout_get_pixel_size(d_->layout(dc, static_cast<cairo_t*>(gc->GetNativeContext()), text), &breite,
                                &hoehe);
    return wxSize(breite, hoehe);
}

void Texte::zeichnen(wxDC& dc, std::string_view text, int x, int y)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || text.empty()) {
        dc.DrawText(wxString::FromUTF8(text.data(), text.size()), x, y);
        return;
    }
    cairo_t* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    PangoLayout* layout = d_->layout(dc, cr, text);
    const wxColour farbe = dc.GetTextForeground();
    cairo_set_source_rgba(cr, farbe.Red() / 255.0, farbe.Green() / 255.0, farbe.Blue() / 255.0,
                          farbe.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}
