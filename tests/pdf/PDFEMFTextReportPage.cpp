// A report page with text, as the report's metafile back-end draws it.
#include "platform/gdi/EmfPage.h"

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ReportPageTextFixture(int Width, int Height)
{
    TPageDisplayList page;
    page.Width = Width;
    page.Height = Height;
    page.Items.push_back(TDlFillRect{{0, 0, 50, 50}, 0x00FF00});
    TDlText run;
    run.X = 100;
    run.Y = 100;
    run.Text = u"Gr\u00F6\u00DFe 10 \u20AC";
    run.Advances = {12, 5, 9, 10, 9, 10, 9, 9, 10, 9};
    run.Font.PixelSize = 16;
    run.Color = 0x0000FF;
    run.Clip = {0, 0, Width, Height};
    page.Items.push_back(run);
    // A run outside its clip.
    run.Y = 200;
    run.Text = u"cut";
    run.Advances = {9, 9, 5};
    run.Clip = {0, 0, 50, 50};
    page.Items.push_back(run);
    return PageToEmf(page);
}
