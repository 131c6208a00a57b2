#pragma once
// The window classes behind the main window's look: rounded cards, the search field's card with its
// focus outline, the painted column header above quote rows, and the application icon.
#include <wx/colour.h>
#include <wx/icon.h>
#include <wx/panel.h>

class wxPaintEvent;

class RoundedPanel : public wxPanel {
public:
    RoundedPanel(wxWindow* parent, wxWindowID id, const wxColour& fill, const wxColour& border, int radius,
                 int borderWidth);
    ~RoundedPanel() override = default;

    const wxColour& fillColour() const { return fill; }
    const wxColour& borderColour() const { return border; }
    int cornerRadius() const { return radius; }
    int borderWidth() const { return width; }

protected:
    void SetCardLook(const wxColour& fillColour, const wxColour& borderColour, int cornerRadius, int borderWidth);

private:
    void OnPaint(wxPaintEvent& event);

    wxColour fill;
    wxColour border;
    int radius;
    int width;
};

class SearchFieldPanel : public RoundedPanel {
public:
    SearchFieldPanel(wxWindow* parent, wxWindowID id);
    ~SearchFieldPanel() override = default;
    // Blue 2-pixel outline while the search field has the focus, light blue 1-pixel otherwise.
    void SetFocusHighlight(bool focused);
    bool focused() const { return focusedFlag; }

private:
    bool focusedFlag = false;
};

class QuoteColumnsHeaderPanel : public wxPanel {
public:
    QuoteColumnsHeaderPanel(wxWindow* parent, wxWindowID id);
    ~QuoteColumnsHeaderPanel() override = default;
    void OnPaint(wxPaintEvent& event);
};

// tp.png beside the program, else in the working folder; the stock information icon without it.
wxIcon LoadAppIcon();
