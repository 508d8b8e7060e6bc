#include "calllog/rahmen.h"

#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <cmath>

// The lines' antialiased ends blend with what is under them, and cairo blends
// an opaque colour over a surface of another format with other roundings: the
// kept border is drawn with its background onto a surface like the target's
// and copied whole, so every pixel is what the strokes gave.
struct Rahmen::Daten {
    cairo_surface_t* bild = nullptr;
    // What the kept border was drawn for.
    wxSize groesse;
    bool aussen = false;
    bool versatz = false;
    wxAntialiasMode glatt = wxANTIALIAS_DEFAULT;
    wxColour grund, schatten, licht;
    cairo_surface_type_t typ = CAIRO_SURFACE_TYPE_IMAGE;
    cairo_content_t art = CAIRO_CONTENT_COLOR;
    double sx = 0, sy = 0;

    ~Daten()
    {
        if (bild)
            cairo_surface_destroy(bild);
    }
};

Rahmen::Rahmen() : d_(std::make_unique<Daten>()) {}

Rahmen::~Rahmen() = default;

void Rahmen::zeichnen(wxDC& dc, const wxRect& rect, bool aussen, const wxColour& grund, const wxPen& schatten,
                      const wxPen& licht)
{
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    cairo_matrix_t m{};
    double sx = 0, sy = 0;
    cairo_surface_t* ziel = nullptr;
    if (cr) {
        cairo_get_matrix(cr, &m);
        ziel = cairo_get_group_target(cr);
        cairo_surface_get_device_scale(ziel, &sx, &sy);
    }
    // Only where the label's pixels are whole surface pixels.
    const auto ganz = [](double v) { return v == std::round(v); };
    if (!cr || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0 || !ganz(m.x0) || !ganz(m.y0) || !ganz(sx) ||
        !ganz(sy) || !grund.IsOk() || grund.Alpha() != 255 || rect.IsEmpty()) {
        rahmen_linien(dc, rect, aussen, schatten, licht);
        return;
    }
    // The last line and its round end reach two pixels right of the label.
    const wxSize groesse(rect.width + 2, rect.height);
    Daten& d = *d_;
    const cairo_content_t art = cairo_surface_get_content(ziel);
    if (!d.bild || groesse != d.groesse || aussen != d.aussen || grund != d.grund ||
        schatten.GetColour() != d.schatten || licht.GetColour() != d.licht ||
        cairo_surface_get_type(ziel) != d.typ || art != d.art || sx != d.sx || sy != d.sy ||
        gc->OffsetEnabled() != d.versatz || gc->GetAntialiasMode() != d.glatt) {
        if (d.bild)
            cairo_surface_destroy(d.bild);
        d.bild = cairo_surface_create_similar(ziel, art, groesse.x, groesse.y);
        cairo_t* neu = cairo_create(d.bild);
        cairo_set_source_rgb(neu, grund.Red() / 255.0, grund.Green() / 255.0, grund.Blue() / 255.0);
        cairo_paint(neu);
        {
            wxGCDC bild_dc(wxGraphicsRenderer::GetDefaultRenderer()->CreateContextFromNativeContext(neu));
            // The half pixel that puts a line on a pixel, and the smoothing, as on the target.
            bild_dc.GetGraphicsContext()->EnableOffset(gc->OffsetEnabled());
            bild_dc.GetGraphicsContext()->SetAntialiasMode(gc->GetAntialiasMode());
            rahmen_linien(bild_dc, wxRect(0, 0, rect.width, rect.height), aussen, schatten, licht);
        }
        cairo_destroy(neu);
        d.groesse = groesse;
        d.aussen = aussen;
        d.versatz = gc->OffsetEnabled();
        d.glatt = gc->GetAntialiasMode();
        d.grund = grund;
        d.schatten = schatten.GetColour();
        d.licht = licht.GetColour();
        d.typ = cairo_surface_get_type(ziel);
        d.art = art;
        d.sx = sx;
        d.sy = sy;
    }
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, d.bild, rect.x, rect.y);
    cairo_rectangle(cr, rect.x, rect.y, groesse.x, groesse.y);
    cairo_fill(cr);
    cairo_restore(cr);
}
