// SPDX-License-Identifier: MIT
#pragma once

// An auto-redraw drawing surface: a persistent bitmap that the drawing methods paint
// into, with coordinates in twips (or pixels), fore, back and fill colours, a current
// position and a font. Drawing is aliased, so a key colour never gets a blended fringe.
// Clearing fills the back colour and puts the background picture back.

#include "colour.h"
#include "raster.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <optional>

namespace platform {

class Surface {
public:
    enum class ScaleMode { Twips = 1, Pixels = 3 };
    enum class FillStyle { Solid = 0, Transparent = 1 };
    enum class LineBox { None, Box, BoxFilled };

    explicit Surface(int widthPx = 0, int heightPx = 0);

    // Size of the bitmap. Growing keeps the drawing at the top left and fills the new
    // area with the back colour.
    void ResizePx(int widthPx, int heightPx);
    int WidthPx() const { return image_.width(); }
    int HeightPx() const { return image_.height(); }
    // Size in the current scale units.
    double ScaleWidth() const { return FromPxX(WidthPx()); }
    double ScaleHeight() const { return FromPxY(HeightPx()); }

    ScaleMode scaleMode() const { return scale_; }
    void setScaleMode(ScaleMode mode) { scale_ = mode; }

    Colour BackColor() const { return back_; }
    // Setting the back colour clears the surface, as a picture box does.
    void setBackColor(Colour c);
    Colour ForeColor() const { return fore_; }
    void setForeColor(Colour c) { fore_ = c; }
    Colour FillColor() const { return fill_; }
    void setFillColor(Colour c) { fill_ = c; }
    FillStyle fillStyle() const { return fillStyle_; }
    void setFillStyle(FillStyle s) { fillStyle_ = s; }
    int DrawWidth() const { return drawWidth_; }
    void setDrawWidth(int px) { drawWidth_ = px < 1 ? 1 : px; }
    double CurrentX() const { return curX_; }
    double CurrentY() const { return curY_; }
    void setCurrentX(double x) { curX_ = x; }
    void setCurrentY(double y) { curY_ = y; }
    const QFont& Font() const { return font_; }
    void setFont(const QFont& f) { font_ = f; }
    bool FontTransparent() const { return fontTransparent_; }
    void setFontTransparent(bool on) { fontTransparent_ = on; }

    // The background picture that clearing restores (drawn at the top left).
    const QImage& Picture() const { return picture_; }
    void setPicture(const QImage& picture);
    // The persistent drawing.
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }

    // Fills with the back colour, draws the background picture, resets the position.
    void Cls();
    // A line from (x1, y1) to (x2, y2) without its end point; or the box with these
    // corners (outlined, or filled in the line colour). The position moves to (x2, y2).
    void Line(double x1, double y1, double x2, double y2, std::optional<Colour> colour = {},
              LineBox box = LineBox::None);
    // A line from the current position.
    void LineTo(double x2, double y2, std::optional<Colour> colour = {});
    void PSet(double x, double y, std::optional<Colour> colour = {});
    Colour Point(double x, double y) const;
    // A circle of the given radius (horizontal units), outlined in the colour and, with a
    // solid fill style, filled with the fill colour. The position moves to the centre.
    void Circle(double x, double y, double radius, std::optional<Colour> colour = {});
    // Rounded rectangle in pixels (right and bottom exclusive, ellipse width and height),
    // outlined in the fore colour, filled only with a solid fill style.
    void RoundRectPx(int left, int top, int right, int bottom, int ellipseW, int ellipseH);
    // Border flood fill in pixels: fills the 4-connected area around the seed that is
    // bounded by the boundary colour, with the fill colour (solid fill style only).
    void FloodFillPx(int x, int y, Colour boundary);

    // Draws a picture at (x, y), scaled to (w, h) when given (scale units); negative source
    // sizes are not supported. Alpha is blended for SrcCopy.
    void PaintPicture(const QImage& picture, double x, double y, std::optional<double> w = {},
                      std::optional<double> h = {}, Rop rop = Rop::SrcCopy);
    // Copies a block in pixels from another image, unscaled and opaque.
    void CopyFromPx(const QImage& source, int sx, int sy, int w, int h, int dx, int dy);

    // Text at the current position in the fore colour; the position moves to the start of
    // the next line.
    void Print(const QString& text);
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;

    // The context over this surface: background colour = back colour, text = fore colour.
    Dc dc();

    int ToPxX(double v) const;
    int ToPxY(double v) const;
    double FromPxX(int px) const;
    double FromPxY(int px) const;

private:
    void LinePx(int x0, int y0, int x1, int y1, std::uint32_t pixel);
    void SetPixelPx(int x, int y, std::uint32_t pixel);

    QImage image_;
    QImage picture_;
    ScaleMode scale_ = ScaleMode::Twips;
    Colour back_ = syscolour::ButtonFace;
    Colour fore_ = syscolour::ButtonText;
    Colour fill_ = Rgb(0, 0, 0);
    FillStyle fillStyle_ = FillStyle::Transparent;
    int drawWidth_ = 1;
    double curX_ = 0;
    double curY_ = 0;
    QFont font_;
    bool fontTransparent_ = true;
};

} // namespace platform
