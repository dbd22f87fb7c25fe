/*
 * Tests the emulated device context TGdiDC: its starting state, the mapping modes, the stack of
 * saved states with the world transform, the object table, and text measurement through the
 * selected font. The last test covers the conversion of font descriptions between the wide and
 * ANSI layouts. Each test builds its own contexts, so no state carries over between them.
 */
#include "platform/gdi/GdiDC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(GdiDC, StartsWithTheStockObjectsOfANewContext)
{
    TGdiDC dc;
    EXPECT_EQ(dc.CurrentBrushHandle(), dc.GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(dc.CurrentPenHandle(), dc.GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.CurrentFontHandle(), dc.GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(FaceNameUtf8(dc.CurrentFont()), "System");
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
    // "System" has no outlines: it is measured with a TrueType face.
    TTextMetric tm;
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    EXPECT_GT(tm.Height, 0);
    // Deleting a stock object is refused.
    EXPECT_FALSE(dc.DeleteObject(dc.GetStockObject(BLACK_PEN)));
    // Stock index 9 and any index past STOCK_LAST give handle 0.
    EXPECT_EQ(dc.GetStockObject(9), 0);
    EXPECT_EQ(dc.GetStockObject(STOCK_LAST + 1), 0);
}

TEST(GdiDC, IsotropicMappingKeepsBothAxesAlike)
{
    struct TCase {
        int Mode;
        TEmfSize Window, Viewport, Expected;
    };
    // In isotropic mode the smaller scale applies to both axes: 200/1000 against 100/1000 gives
    // 100, 100; for the second case 300/1000 beats 600/500, so cy becomes 0.3 * 500 = 150 while
    // each axis keeps the viewport's sign.
    const TCase cases[] = {
        {MM_ISOTROPIC, {1000, 1000}, {200, 100}, {100, 100}},
        {MM_ISOTROPIC, {1000, -500}, {-300, 600}, {-300, 150}},
        {MM_ANISOTROPIC, {1000, 1000}, {200, 100}, {200, 100}},
        {MM_TEXT, {1000, 1000}, {200, 100}, {1, 1}}, // extents ignored
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Mode);
        TGdiDC dc;
        dc.SetMapMode(c.Mode);
        dc.SetWindowExtEx(c.Window.cx, c.Window.cy);
        dc.SetViewportExtEx(c.Viewport.cx, c.Viewport.cy);
        EXPECT_EQ(dc.GetViewportExtEx().cx, c.Expected.cx);
        EXPECT_EQ(dc.GetViewportExtEx().cy, c.Expected.cy);
    }
    TGdiDC dc;
    dc.SetMapMode(MM_ANISOTROPIC);
    // A zero extent in either axis is refused, by both Set and Scale.
    EXPECT_FALSE(dc.SetWindowExtEx(0, 5));
    EXPECT_FALSE(dc.ScaleWindowExtEx(1, 0, 1, 1));
    dc.SetViewportExtEx(10, 10);
    // Each extent becomes ext * num / den: 10 * 3 / 1 = 30 and 10 * 1 / 2 = 5.
    EXPECT_TRUE(dc.ScaleViewportExtEx(3, 1, 1, 2));
    EXPECT_EQ(dc.GetViewportExtEx().cx, 30);
    EXPECT_EQ(dc.GetViewportExtEx().cy, 5);
}

TEST(GdiDC, SavedStatesAndWorldTransform)
{
    TGdiDC dc;
    EXPECT_TRUE(dc.SetWorldTransform({2, 0, 0, 3, 10, 20}));
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SetArcDirection(AD_CLOCKWISE);
    dc.ModifyWorldTransform({1, 0, 0, 1, 5, 5}, MWT_LEFTMULTIPLY);
    EXPECT_FLOAT_EQ(dc.GetWorldTransform().eDx, 20); // 5 * 2 + 10
    EXPECT_EQ(dc.SaveDC(), 2);
    EXPECT_EQ(dc.SaveDC(), 3);
    // 0 is refused, and -4 reaches below the first of the three saved states.
    EXPECT_FALSE(dc.RestoreDC(0));
    EXPECT_FALSE(dc.RestoreDC(-4));
    EXPECT_TRUE(dc.RestoreDC(1)); // the first state, dropping those above
    EXPECT_EQ(dc.SavedCount(), 0);
    // The restored state predates the arc direction change, so it is back at counterclockwise.
    EXPECT_EQ(dc.GetArcDirection(), AD_COUNTERCLOCKWISE);
    EXPECT_FLOAT_EQ(dc.GetWorldTransform().eDx, 10);

    // The stack holds MaxSavedDCs states, and one more SaveDC returns 0.
    for (int i = 0; i < MaxSavedDCs; ++i)
        ASSERT_EQ(dc.SaveDC(), i + 1);
    EXPECT_EQ(dc.SaveDC(), 0);
    // -1 restores the top state, popping one.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.SavedCount(), MaxSavedDCs - 1);
}

TEST(GdiDC, ObjectsAreSelectedByTypeAndLimited)
{
    TGdiDC dc;
    const HGDIOBJ pen = dc.CreatePenIndirect({PS_DASH, {3, 0}, 0xFF});
    const HGDIOBJ brush = dc.CreateBrushIndirect({BS_NULL, 0, 0});
    EXPECT_EQ(dc.SelectObject(pen), dc.GetStockObject(BLACK_PEN));
    EXPECT_EQ(dc.SelectObject(brush), dc.GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(dc.CurrentPen().lopnWidth.x, 3);
    EXPECT_EQ(dc.CurrentBrush().lbStyle, BS_NULL);
    // A deleted object cannot be selected again; the context keeps its copy.
    EXPECT_TRUE(dc.DeleteObject(pen));
    EXPECT_EQ(dc.SelectObject(pen), 0);
    EXPECT_EQ(dc.CurrentPen().lopnColor, 0xFFu);
    // -1 is no handle, so selecting it returns 0.
    EXPECT_EQ(dc.SelectObject(-1), 0);

    // Once ObjectCount reaches MaxGdiObjects, creating returns handle 0.
    while (dc.ObjectCount() < MaxGdiObjects)
        ASSERT_NE(dc.CreateBrushIndirect({}), 0);
    EXPECT_EQ(dc.CreateBrushIndirect({}), 0);
}

TEST(GdiDC, TextMetricsComeFromTheSelectedFont)
{
    TGdiDC dc;
    LOGFONTW f;
    f.lfHeight = -16;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), f.lfFaceName);
    dc.SelectObject(dc.CreateFontIndirectW(f));
    TTextMetric tm;
    ASSERT_TRUE(dc.GetTextMetrics(tm));
    // A negative lfHeight is the em height: the cell height minus the internal leading gives 16.
    EXPECT_EQ(tm.Height - tm.InternalLeading, 16);
    TEmfSize wide, narrow;
    ASSERT_TRUE(dc.GetTextExtentPoint32W(u"WWWW", 4, wide));
    // lfWidth stretches by itself over the average width
    f.lfWidth = tm.AveCharWidth / 2;
    dc.SelectObject(dc.CreateFontIndirectW(f));
    ASSERT_TRUE(dc.GetTextExtentPoint32A("WWWW", 4, narrow));
    // The narrow width is the wide one scaled by lfWidth / AveCharWidth, to within a pixel, and
    // the height is unchanged.
    EXPECT_NEAR(narrow.cx, wide.cx * f.lfWidth / double(tm.AveCharWidth), 1);
    EXPECT_EQ(narrow.cy, wide.cy);
}

// The ANSI spelling keeps every field and writes the face in Windows-1252
// ("?" outside it); back to wide, a face inside it comes back unchanged.
TEST(GdiDC, FontDescriptionsBetweenWideAndAnsi)
{
    LOGFONTW w;
    // Every field is set, so the round trip can be compared byte for byte.
    w.lfHeight = -16, w.lfWidth = 7, w.lfEscapement = 900, w.lfOrientation = 450, w.lfWeight = 700;
    w.lfItalic = 1, w.lfUnderline = 1, w.lfStrikeOut = 1, w.lfCharSet = 0;
    w.lfOutPrecision = 3, w.lfClipPrecision = 2, w.lfQuality = 5, w.lfPitchAndFamily = 0x22;
    const std::u16string face = u"Gr\u00F6\u00DFe \u20AC";
    face.copy(w.lfFaceName, face.size());
    const LOGFONTA a = LogFontToAnsi(w);
    EXPECT_EQ(std::string(a.lfFaceName), "Gr\xF6\xDF" "e \x80");
    const LOGFONTW back = LogFontToWide(a);
    // memcmp over the whole struct proves that every field and the face came back unchanged.
    EXPECT_EQ(std::memcmp(&back, &w, sizeof w), 0);
    EXPECT_EQ(FaceNameUtf8(back), "Gr\u00F6\u00DFe \u20AC");

    LOGFONTW other;
    const std::u16string greek = u"\u03A9mega";
    greek.copy(other.lfFaceName, greek.size());
    // The Greek capital omega lies outside Windows-1252 and becomes "?".
    EXPECT_EQ(std::string(LogFontToAnsi(other).lfFaceName), "?mega");
}
