#include "calllog/vorrat.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>

struct Vorrat::Daten {
    wxWindow* fenster = nullptr;
    std::function<int()> oben;
    Neu neu;
    // What the window showed after its last paint, when `ganz`: all of it.
    cairo_surface_t* pixel = nullptr;
    wxSize groesse;
    int y = 0;
    bool ganz = false;
    bool innen = false;

    ~Daten()
    {
        if (fenster)
            fenster->Unbind(wxEVT_PAINT, &Daten::malen, this);
        if (pixel)
            cairo_surface_destroy(pixel);
    }

    static void umreissen(cairo_t* cr, const wxRegion& region)
    {
        for (wxRegionIterator r(region); r; ++r)
            cairo_rectangle(cr, r.GetX(), r.GetY(), r.GetW(), r.GetH());
    }

    void malen(wxPaintEvent& event)
    {
        cairo_t* cr = fenster->GTKPaintContext();
        if (innen || !cr) {
            event.Skip();
            return;
        }
        cairo_surface_t* ziel = cairo_get_group_target(cr);
        double sx = 0, sy = 0;
        cairo_surface_get_device_scale(ziel, &sx, &sy);
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        // Only where a window pixel is a surface pixel.
        if (sx != 1 || sy != 1 || m.xx != 1 || m.yy != 1 || m.xy != 0 || m.yx != 0) {
            ganz = false;
            event.Skip();
            return;
        }
        wxRegion& update = fenster->GetUpdateRegion();
        // What this paint reaches: the update region, as far as the cairo
        // context's clip lets it.
        wxRegion gemalt;
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(cr);
        if (clip->status == CAIRO_STATUS_SUCCESS)
            for (int i = 0; i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& r = clip->rectangles[i];
                gemalt.Union(int(r.x), int(r.y), int(r.width), int(r.height));
            }
        cairo_rectangle_list_destroy(clip);
        gemalt.Intersect(update);
        // The window as it is on the screen: until the toolkit has laid it
        // out anew (a wider label column), it may be smaller than it will be.
        wxSize jetzt = fenster->GetClientSize();
        if (GdkWindow* gdk = fenster->GTKGetDrawingWindow())
            jetzt = wxSize(std::min(jetzt.x, gdk_window_get_width(gdk)), std::min(jetzt.y, gdk_window_get_height(gdk)));
        const int y_jetzt = oben();
        wxRegion rest(wxRect(wxPoint(), jetzt));
        rest.Subtract(gemalt);
        const bool alles = rest.IsEmpty();
        // Kept where the window's pixels are (the X server's), with their
        // alpha: copying them costs the program next to nothing.
        const cairo_content_t art = cairo_surface_get_content(ziel);
        if (jetzt != groesse || !pixel || cairo_surface_get_content(pixel) != art ||
            cairo_surface_get_type(pixel) != cairo_surface_get_type(ziel)) {
            if (pixel)
                cairo_surface_destroy(pixel);
            pixel = cairo_surface_create_similar(ziel, art, std::max(jetzt.x, 1), std::max(jetzt.y, 1));
            groesse = jetzt;
            ganz = false;
        }
        const int verschoben = y_jetzt - y;
        wxRegion neu;
        const bool nur_neu = this->neu(verschoben, neu) && alles && ganz && std::abs(verschoben) < jetzt.y;
        if (nur_neu) {
            // What stays in view, moved; what is drawn anew keeps the
            // background the toolkit has drawn under it.
            neu.Intersect(gemalt);
            wxRegion alt(wxRect(0, -verschoben, jetzt.x, jetzt.y));
            alt.Subtract(neu);
            cairo_save(cr);
            umreissen(cr, alt);
            cairo_clip(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, pixel, 0, -verschoben);
            cairo_paint(cr);
            cairo_restore(cr);
            update = neu;
        }
        if (!update.IsEmpty()) {
            // Only the new part: the toolkit draws some things, such as the
            // grid lines, all over the window, and an antialiased pixel
            // drawn twice is darker.
            cairo_save(cr);
            if (nur_neu) {
                umreissen(cr, update);
                cairo_clip(cr);
            }
            innen = true;
            fenster->ProcessWindowEventLocally(event);
            innen = false;
            cairo_restore(cr);
            event.Skip(false);
        }
        // Keep what the window shows now.
        double x0 = 0, y0 = 0;
        cairo_user_to_device(cr, &x0, &y0);
        cairo_t* kopie = cairo_create(pixel);
        umreissen(kopie, gemalt);
        cairo_clip(kopie);
        cairo_set_operator(kopie, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(kopie, ziel, -x0, -y0);
        cairo_paint(kopie);
        cairo_destroy(kopie);
        y = y_jetzt;
        // After a paint of a part, what the toolkit drew may differ from a
        // whole repaint by a pixel (a column's border after a resize): the
        // next update repaints all, as it did.
        ganz = alles;
    }
};

Vorrat::Vorrat() : d_(std::make_unique<Daten>()) {}

Vorrat::~Vorrat() = default;

void Vorrat::binden(wxWindow* fenster, std::function<int()> oben, Neu neu)
{
    d_->fenster = fenster;
    d_->oben = std::move(oben);
    d_->neu = std::move(neu);
    fenster->Bind(wxEVT_PAINT, &Daten::malen, d_.get());
}
