/*
 * Paints card-style panels by hand. RoundedPanel fills its whole area with the parent's colour and
 * draws a rounded rectangle inside it with its own fill and border, and SetCardLook changes those
 * four values and repaints. SearchFieldPanel switches between two such looks for focus.
 * QuoteColumnsHeaderPanel draws a grey rounded bar with one label on the left and three
 * right-aligned column titles. LoadAppIcon reads an image file into an icon and falls back to a
 * stock icon.
 */
#include "app/panels.h"

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

RoundedPanel::RoundedPanel(wxWindow* parent, wxWindowID id, const wxColour& fillColour, const wxColour& borderColour,
                           int cornerRadius, int borderWidth)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE),
      fill(fillColour),
      border(borderColour),
      radius(cornerRadius),
      width(borderWidth) {
    // wxBG_STYLE_PAINT leaves the whole background to OnPaint, which wxAutoBufferedPaintDC
    // requires.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(fill);
    Bind(wxEVT_PAINT, &RoundedPanel::OnPaint, this);
}

void RoundedPanel::SetCardLook(const wxColour& fillColour, const wxColour& borderColour, int cornerRadius,
                               int borderWidth) {
    fill = fillColour;
    border = borderColour;
    radius = cornerRadius;
    width = borderWidth;
    SetBackgroundColour(fill);
    Refresh();
}

void RoundedPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Clearing with the parent's colour makes the four corners outside the rounded shape blend
    // with what surrounds the card; without a parent the fill colour is used.
    wxColour around = GetParent() ? GetParent()->GetBackgroundColour() : fill;
    dc.SetBackground(wxBrush(around));
    dc.Clear();
    wxRect rect = GetClientRect();
    if (rect.width < 1 || rect.height < 1) return;
    // Deflating by one DIP keeps the outline inside the client area; the border width stays in
    // pixels while the corner radius is scaled with FromDIP.
    rect.Deflate(FromDIP(1));
    // A width below 1 draws no outline, leaving only the filled shape.
    if (width < 1) {
        dc.SetPen(*wxTRANSPARENT_PEN);
    } else {
        dc.SetPen(wxPen(border, width, wxPENSTYLE_SOLID));
    }
    dc.SetBrush(wxBrush(fill));
    dc.DrawRoundedRectangle(rect, FromDIP(radius));
}

SearchFieldPanel::SearchFieldPanel(wxWindow* parent, wxWindowID id)
    : RoundedPanel(parent, id, wxColour(255, 255, 255), wxColour(191, 215, 248), 8, 1) {}

void SearchFieldPanel::SetFocusHighlight(bool focused) {
    focusedFlag = focused;
    if (focused) {
        SetCardLook(wxColour(255, 255, 255), wxColour(66, 133, 244), 8, 2);
    } else {
        SetCardLook(wxColour(255, 255, 255), wxColour(191, 215, 248), 8, 1);
    }
}

QuoteColumnsHeaderPanel::QuoteColumnsHeaderPanel(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {}

void QuoteColumnsHeaderPanel::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    // Same background handling as RoundedPanel, but with fixed colours and a 6 DIP radius.
    wxColour around = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBackground(wxBrush(around));
    dc.Clear();
    wxRect r = GetClientRect();
    if (r.width < 1 || r.height < 1) return;
    r.Deflate(FromDIP(1));
    dc.SetPen(wxPen(wxColour(223, 229, 236), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(wxColour(236, 240, 245)));
    dc.DrawRoundedRectangle(r, FromDIP(6));

    wxFont font = GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(83, 91, 102));
    const int inset = FromDIP(4), padding = FromDIP(12), gap = FromDIP(8), column = FromDIP(72);
    const int top = r.y + FromDIP(8);
    dc.DrawText(wxString::FromUTF8("名称 / 代码"), r.x + padding + inset, top);
    const wxString titles[] = {wxString::FromUTF8("最新"), wxString::FromUTF8("涨跌"), wxString::FromUTF8("涨幅")};
    const int lastEnd = r.x + r.width - padding - inset;
    for (int i = 0; i < 3; ++i) {
        // Columns are laid out from the right: column i ends (2 - i) column widths plus gaps
        // before lastEnd. At scale 1 with a 400-pixel client width, r spans 1 to 399, lastEnd is
        // 383, and the three columns end at 223, 303 and 383.
        int columnEnd = lastEnd - (2 - i) * (column + gap);
        int columnStart = columnEnd - column;
        wxSize extent = dc.GetTextExtent(titles[i]);
        // columnStart + column equals columnEnd, so each title's right edge sits on its column's
        // end, which right-aligns it.
        dc.DrawText(titles[i], columnStart + column - extent.x, top);
    }
}

wxIcon LoadAppIcon() {
    // A damaged file means "no icon", not an error box.
    wxLogNull quiet;
    wxImage image;
    // The executable's own folder is tried first, so the icon is found whatever the working folder
    // is; the bare name in the next step is relative to the working folder.
    wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    if (exe.IsOk()) {
        wxString path = exe.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) + "tp.png";
        if (wxFileExists(path)) image.LoadFile(path, wxBITMAP_TYPE_ANY);
    }
    if (!image.IsOk() && wxFileExists("tp.png")) image.LoadFile("tp.png", wxBITMAP_TYPE_ANY);
    if (image.IsOk()) {
        wxIcon icon;
        // Conversion can still fail, so the result is checked before it is returned; any failure
        // falls through to the 16x16 stock information icon.
        icon.CopyFromBitmap(wxBitmap(image));
        if (icon.IsOk()) return icon;
    }
    return wxArtProvider::GetIcon(wxART_INFORMATION, wxART_OTHER, wxSize(16, 16));
}
