/*
 * Draws a strip of coloured tabs that can stand in for a QTabWidget's own tab bar, with menu tabs
 * mixed among the page tabs. TTavColorPages owns the pages and maps between internal indexes,
 * which count menu tabs, and page indexes, which skip them; the active index is kept as a page
 * index. Changes to pages only raise flags through InvalidateObjects and ask for a repaint.
 * paintEvent then reassigns palette colours, remeasures captions, lays out every tab and stores
 * each tab's area. Mouse clicks are tested against those stored areas, so they follow the last
 * paint.
 */
#include "TavColorTabs.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

namespace {

const TColor kBlue[] = {RGB(131, 184, 228), RGB(75, 145, 205), RGB(41, 113, 185), RGB(28, 71, 140), RGB(24, 49, 89)};
const TColor kVozid[] = {RGB(199, 31, 54),   RGB(152, 37, 105), RGB(76, 84, 161),  RGB(0, 173, 213), RGB(109, 198, 185),
                         RGB(79, 125, 69),   RGB(129, 176, 73), RGB(242, 195, 65), RGB(240, 233, 78)};

// Gives a palette and its length. ctcFromPages gets a null palette, which callers take as a sign
// to leave the pages' own colours alone.
std::pair<const TColor *, int> tabPalette(TTavColorTabsColors c)
{
    switch (c) {
    case ctcBlue: return {kBlue, int(std::size(kBlue))};
    case ctcVozid: return {kVozid, int(std::size(kVozid))};
    case ctcFromPages: break;
    }
    return {nullptr, 0};
}

QFont boldOf(QFont f)
{
    f.setBold(true);
    return f;
}

QFont badgeFont(QFont f)
{
    f.setPointSize(7);
    f.setBold(true);
    return f;
}

const int kTop = 5;     // free row above the tabs
const int kLift = 2;    // the active tab's contents sit this much higher
// Width of each narrow slot drawn for a palette colour that has no page.
const int kEmptySlot = 6;

} // namespace

// ---------------------------------------------------------------- TTavColorPage

void TTavColorPage::Changed()
{
    // Pages made through Add, Insert or LoadFromPageControl carry their owner; a detached page
    // only stores the value.
    if (FParent)
        FParent->update();
}

void TTavColorPage::SetCaption(const QString &Value)
{
    if (FCaption == Value)
        return;
    FCaption = Value;
    // Same-size tabs take their width from the widest caption, so a new caption makes the cached
    // width stale.
    if (FParent)
        FParent->InvalidateObjects(ctiCaptionWidth);
    Changed();
}

void TTavColorPage::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    // A palette other than ctcFromPages overwrites this colour the next time AssignTabColors runs.
    FColor = Value;
    Changed();
}

void TTavColorPage::SetTag(int Value)
{
    if (FTag == Value)
        return;
    FTag = Value;
    Changed();
}

void TTavColorPage::SetBadge(const QString &Value)
{
    if (FBadge == Value)
        return;
    // A badge changes the tab width, but widths are measured again on every paint, so a repaint is
    // enough.
    FBadge = Value;
    Changed();
}

void TTavColorPage::Assign(const TTavColorPage &Source)
{
    // Copies only caption, colour, tag and area; badge, image index, menu flag and owner stay as
    // they were on the target.
    FCaption = Source.FCaption;
    FColor = Source.FColor;
    FTag = Source.FTag;
    FArea = Source.FArea;
}

// ---------------------------------------------------------------- TTavColorPages

TTavColorPage *TTavColorPages::Add()
{
    return Insert(Count());
}

TTavColorPage *TTavColorPages::Insert(int Index)
{
    // Out-of-range positions are clamped: with two pages, Insert(-3) puts the page first and
    // Insert(10) appends it.
    Index = std::clamp(Index, 0, Count());
    auto page = std::make_unique<TTavColorPage>();
    page->FParent = ColorTabs;
    // The list keeps ownership; the returned pointer stays valid until that page is deleted or the
    // list cleared.
    TTavColorPage *result = page.get();
    m_items.insert(m_items.begin() + Index, std::move(page));
    if (ColorTabs) {
        ColorTabs->InvalidateObjects(ctiTabColors | ctiCaptionWidth);
        ColorTabs->update();
    }
    return result;
}

void TTavColorPages::Delete(int Index)
{
    // Index must lie between 0 and Count()-1, since erase does no range check.
    m_items.erase(m_items.begin() + Index);
    if (ColorTabs) {
        ColorTabs->InvalidateObjects(ctiTabColors | ctiCaptionWidth);
        ColorTabs->update();
    }
}

void TTavColorPages::Clear()
{
    // Neither invalidates nor repaints; callers that refill the list raise ctiTabColors and
    // ctiCaptionWidth afterwards.
    m_items.clear();
}

void TTavColorPages::LoadFromPageControl(QTabWidget *PageControl)
{
    Clear();
    for (int i = 0; i < PageControl->count(); ++i) {
        if (!PageControl->isTabVisible(i))
            continue;
        auto page = std::make_unique<TTavColorPage>();
        page->FCaption = PageControl->tabText(i);
        const QVariant imageIndex = PageControl->widget(i)->property("ImageIndex");
        // The image index comes from a dynamic property on the page widget, -1 when it has none.
        page->ImageIndex = imageIndex.isValid() ? imageIndex.toInt() : -1;
        // The tag keeps the QTabWidget index, so tags still map back to the right tab after hidden
        // tabs are skipped.
        page->FTag = i;
        page->FParent = ColorTabs;
        m_items.push_back(std::move(page));
    }
    // Hiding single tabs would also make their pages unreachable; the bar goes as a whole.
    PageControl->tabBar()->hide();
    if (ColorTabs) {
        ColorTabs->InvalidateObjects(ctiTabColors | ctiCaptionWidth);
        ColorTabs->update();
    }
}

int TTavColorPages::IndexOfTag(int Tag) const
{
    // The first match wins; -1 when no page has the tag.
    for (int i = 0; i < Count(); ++i) {
        if (m_items[size_t(i)]->Tag() == Tag)
            return i;
    }
    return -1;
}

int TTavColorPages::PageIndexToInternalIndex(int PageIndex) const
{
    // Counts only page tabs: with pages [menu, A, B], page index 1 is reached at internal index 2.
    // A negative page index never matches and gives -1.
    int n = -1;
    for (int i = 0; i < Count(); ++i) {
        if (m_items[size_t(i)]->IsMenu)
            continue;
        if (++n == PageIndex)
            return i;
    }
    return -1;
}

int TTavColorPages::InternalIndexToPageIndex(int Index) const
{
    // Subtracts the menu tabs up to and including Index: for [menu, A, B], internal 2 gives 2 - 1
    // = 1. Passed a menu's index, it gives the page before that menu, or -1.
    int menus = 0;
    for (int i = 0; i <= Index && i < Count(); ++i) {
        if (m_items[size_t(i)]->IsMenu)
            ++menus;
    }
    return Index - menus;
}

// ---------------------------------------------------------------- TTavColorTabs

TTavColorTabs::TTavColorTabs(QWidget *parent)
    : QWidget(parent), FColor(clBtnFace), FFontColor(clWindowText), FPages(this), FMenuFontColor(clWindowText)
{
    setFocusPolicy(Qt::StrongFocus);
    // Mouse tracking lets mouseMoveEvent switch the cursor over the picture with no button held.
    setMouseTracking(true);
    resize(30, 10);
    // Fixes the height to the strip height straight away, so only the width set by resize remains.
    UpdateHeight();
    // Coming back to the program counts as a mouse focus: no focus rectangle then.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            FocusedByMouse = true;
            update();
        }
    });
}

TTavColorTabs::~TTavColorTabs() = default;

void TTavColorTabs::InvalidateObjects(TTavColorTabsInvalidateObjs Objs)
{
    // Only records the work; paintEvent does it, so several changes before one paint cost one
    // recalculation.
    InvalidateObjs |= Objs;
}

void TTavColorTabs::SetColor(TColor Value)
{
    if (FColor == Value)
        return;
    FColor = Value;
    update();
}

void TTavColorTabs::SetFontColor(TColor Value)
{
    if (FFontColor == Value)
        return;
    FFontColor = Value;
    update();
}

void TTavColorTabs::SetPages(const TTavColorPages &Value)
{
    FPages.Clear();
    for (int i = 0; i < Value.Count(); ++i) {
        TTavColorPage *page = FPages.Add();
        page->Assign(*Value[i]);
    }
    InvalidateObjects(ctiTabColors | ctiCaptionWidth);
    update();
}

int TTavColorTabs::PageTabCount() const
{
    int n = 0;
    for (int i = 0; i < FPages.Count(); ++i) {
        if (!FPages[i]->IsMenu)
            ++n;
    }
    return n;
}

void TTavColorTabs::SetActivePageIndex(int Value)
{
    // The valid range is -1 (no active tab) to PageTabCount()-1. Values outside it are ignored,
    // and OnChange fires only on a real change.
    if (Value == FActivePageIndex || Value < -1 || Value > PageTabCount() - 1)
        return;
    FActivePageIndex = Value;
    update();
    if (OnChange)
        OnChange(this);
}

int TTavColorTabs::ActivePageIndexFromPageControl() const
{
    // Returns the active page's Tag, which after LoadFromPageControl is its QTabWidget index; -1
    // when no page is active.
    const int i = FPages.PageIndexToInternalIndex(FActivePageIndex);
    return i < 0 ? -1 : FPages[i]->Tag();
}

void TTavColorTabs::SetActivePageIndexFromPageControl(int Value)
{
    // Menu tabs are skipped even if their tag matches, and an unknown tag changes nothing.
    for (int i = 0; i < FPages.Count(); ++i) {
        if (!FPages[i]->IsMenu && FPages[i]->Tag() == Value) {
            SetActivePageIndex(FPages.InternalIndexToPageIndex(i));
            return;
        }
    }
}

void TTavColorTabs::SetTabColors(TTavColorTabsColors Value)
{
    FTabColors = Value;
    // Colours are assigned here at once rather than at the next paint.
    AssignTabColors();
    update();
}

void TTavColorTabs::SetActivePageBottomLineHeight(int Value)
{
    // There is no equality check, so the height is recomputed each time.
    FActivePageBottomLineHeight = Value;
    UpdateHeight();
}

void TTavColorTabs::SetPicture(const TPicture &Value)
{
    if (FPicture == Value)
        return;
    FPicture = Value;
    update();
}

void TTavColorTabs::SetPictureLeftMargin(int Value)
{
    if (FPictureLeftMargin == Value)
        return;
    FPictureLeftMargin = Value;
    update();
}

void TTavColorTabs::SetSameSizeTabs(bool Value)
{
    if (FSameSizeTabs == Value)
        return;
    FSameSizeTabs = Value;
    InvalidateObjects(ctiCaptionWidth);
    update();
}

void TTavColorTabs::SetShowEmtpyTabsForMissingColors(bool Value)
{
    if (FShowEmptyTabs == Value)
        return;
    FShowEmptyTabs = Value;
    update();
}

void TTavColorTabs::SetImages(const TImageList *Value)
{
    if (FImages == Value)
        return;
    FImages = Value;
    update();
}

void TTavColorTabs::SetMenuFontColor(TColor Value)
{
    if (FMenuFontColor == Value)
        return;
    FMenuFontColor = Value;
    update();
}

void TTavColorTabs::SetMenuColor(TColor Value)
{
    if (FMenuColor == Value)
        return;
    FMenuColor = Value;
    update();
}

void TTavColorTabs::AssignTabColors()
{
    // The flag is cleared first, so it is cleared for ctcFromPages as well, where no colour is
    // assigned.
    InvalidateObjs &= ~unsigned(ctiTabColors);
    const auto [colors, n] = tabPalette(FTabColors);
    if (!colors)
        return;
    int k = 0;
    for (int i = 0; i < FPages.Count(); ++i) {
        TTavColorPage *page = FPages[i];
        if (page->IsMenu)
            continue;
        // Page tabs take palette colours in turn and wrap round: with the five blue colours, the
        // sixth and seventh page tabs get the first two again. Menu tabs use up no colour.
        page->FColor = colors[k++ % n];
    }
}

TColor TTavColorTabs::GetActivePageColor() const
{
    const int i = FPages.PageIndexToInternalIndex(FActivePageIndex);
    // With no active page, the bottom line takes the strip's own colour.
    return i < 0 ? FColor : FPages[i]->Color();
}

int TTavColorTabs::RowHeight() const
{
    // Adds a 10-pixel margin to the text height: with a font height of 16, a row is 26.
    return QFontMetrics(font()).height() + 10;
}

int TTavColorTabs::StripHeight() const
{
    // With that row and a bottom line of 3, the strip is 5 + 26 + 3 = 34 pixels high.
    return kTop + RowHeight() + FActivePageBottomLineHeight;
}

QSize TTavColorTabs::sizeHint() const
{
    return QSize(width(), StripHeight());
}

void TTavColorTabs::UpdateHeight()
{
    // Setting the fixed height only when it differs avoids a new layout request on every paint,
    // since paintEvent calls this too.
    if (height() != StripHeight())
        setFixedHeight(StripHeight());
}

bool TTavColorTabs::PointInPicture(const QPoint &P) const
{
    if (FPicture.isNull())
        return false;
    // ImgLeft and ImgTop come from the last paint.
    return QRect(ImgLeft, ImgTop, FPicture.width(), FPicture.height()).contains(P);
}

void TTavColorTabs::paintEvent(QPaintEvent *)
{
    QPainter canvas(this);
    const QFont regular = font();
    const QFont bold = boldOf(regular);
    const QFontMetrics fmRegular(regular), fmBold(bold), fmBadge(badgeFont(regular));
    const int H = RowHeight();

    if (InvalidateObjs & ctiTabColors)
        AssignTabColors();
    canvas.fillRect(0, 0, width(), kTop, ColorToQColor(FColor));

    // With same-size tabs, the widest bold caption is measured once per invalidation and reused
    // for every tab.
    if (FSameSizeTabs && (InvalidateObjs & ctiCaptionWidth)) {
        CaptionWidth = 0;
        for (int i = 0; i < FPages.Count(); ++i)
            CaptionWidth = std::max(CaptionWidth, fmBold.horizontalAdvance(FPages[i]->Caption()));
        InvalidateObjs &= ~unsigned(ctiCaptionWidth);
    }

    int x = 0;
    int pageCounter = -1;
    for (int i = 0; i < FPages.Count(); ++i) {
        TTavColorPage *page = FPages[i];
        bool active = false;
        if (!page->IsMenu && FActivePageIndex >= 0) {
            ++pageCounter;
            active = pageCounter == FActivePageIndex;
        }
        const bool hasImage = FImages && page->ImageIndex >= 0;
        const int imageWidth = hasImage ? FImages->Width() + 4 : 0;
        const bool hasBadge = !page->Badge().isEmpty();

        // Otherwise each tab is sized by its own bold caption, so it keeps its width when it
        // becomes active and bold.
        if (!FSameSizeTabs)
            CaptionWidth = fmBold.horizontalAdvance(page->Caption());
        // W is the width in the font actually drawn, so the badge sits right after the visible
        // text.
        const int W = (active ? fmBold : fmRegular).horizontalAdvance(page->Caption());

        // Tab width is the caption plus 10 (at least 50), then 8 if active or 5 with a badge, or
        // 10 without one, plus any image. A 60-pixel caption with no badge or image gives 70 + 10
        // = 80.
        QRect R(x, kTop, std::max(CaptionWidth + 10, 50) + (hasBadge ? (active ? 8 : 5) : 10) + imageWidth, H);
        QRect B;
        if (hasBadge) {
            const QSize extent = fmBadge.size(Qt::TextSingleLine, page->Badge());
            B = QRect(R.left() + W + 15, R.top() + 5, extent.width() + 4, extent.height() + 1);
            // Short badge text still gets a pill at least as wide as it is high.
            if (B.width() < B.height())
                B.setWidth(B.height());
            R.setWidth(R.width() + B.width() + 5);
        }
        x += R.width();

        QRect D = R;
        const int lift = active ? kLift : 0;
        // The active tab rises into the free row above the others, and its contents move up by
        // kLift.
        if (active)
            D.setTop(0);
        QColor back, text;
        if (page->IsMenu) {
            back = ColorToQColor(FMenuColor);
            text = ColorToQColor(FMenuFontColor);
            // Two menu tabs side by side get a one-pixel gap between them.
            if (i + 1 < FPages.Count() && FPages[i + 1]->IsMenu)
                D.setRight(D.right() - 1);
        } else {
            back = ColorToQColor(page->Color());
            text = ColorToQColor(FFontColor);
        }
        canvas.fillRect(D, back);

        // The focus rectangle shows only on the active tab, and only when focus did not come from
        // the mouse.
        if (hasFocus() && !FocusedByMouse && active) {
            QStyleOptionFocusRect option;
            option.initFrom(this);
            option.rect = D.adjusted(2, 2, -2, -2);
            option.backgroundColor = back;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &canvas, this);
        }

        canvas.setFont(active ? bold : regular);
        canvas.setPen(text);
        const QFontMetrics &fm = active ? fmBold : fmRegular;
        canvas.drawText(R.left() + 10 + imageWidth, R.top() + 5 - lift + fm.ascent(), page->Caption());
        if (hasImage)
            FImages->Draw(canvas, R.left() + 10, R.top() + (R.height() - FImages->Height()) / 2 - lift, page->ImageIndex);

        if (hasBadge) {
            B.translate(0, -lift);
            canvas.setPen(Qt::NoPen);
            canvas.setBrush(QColor(Qt::yellow));
            canvas.setRenderHint(QPainter::Antialiasing, true);
            canvas.drawRoundedRect(B, 4, 4);
            canvas.setRenderHint(QPainter::Antialiasing, false);
            canvas.setBrush(Qt::NoBrush);
            canvas.setFont(badgeFont(regular));
            canvas.setPen(Qt::black);
            canvas.drawText(B, Qt::AlignHCenter | Qt::AlignTop, page->Badge());
        }
        // The drawn area, including the active tab's raised top, is what mousePressEvent tests
        // clicks against.
        page->FArea = TRect::fromQRect(D);
    }

    // Palette colours without a page still show as narrow empty slots.
    if (FShowEmptyTabs) {
        const auto [colors, n] = tabPalette(FTabColors);
        // Slots start at the palette entry after the last page tab: five blue colours and three
        // page tabs give two 6-pixel slots. With at least as many page tabs as colours, none is
        // drawn.
        for (int k = PageTabCount(); colors && k < n; ++k) {
            canvas.fillRect(x, kTop, kEmptySlot, H, ColorToQColor(colors[k]));
            x += kEmptySlot;
        }
    }

    if (x < width())
        canvas.fillRect(x, kTop, width() - x, H, ColorToQColor(FColor));
    // The bottom line spans the whole width in the active page's colour.
    canvas.fillRect(0, kTop + H, width(), FActivePageBottomLineHeight, ColorToQColor(GetActivePageColor()));
    UpdateHeight();

    if (!FPicture.isNull()) {
        ImgTop = (kTop + H - FPicture.height()) / 2;
        ImgLeft = width() - FPicture.width() - 5 - FPictureLeftMargin;
        // The picture is right-aligned with a 5-pixel gap plus the margin and centred on the tab
        // row. It is drawn only when it clears the last tab by more than 8 pixels.
        if (ImgLeft > x + 8)
            canvas.drawImage(ImgLeft, ImgTop, FPicture);
    }
}

void TTavColorTabs::mousePressEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    for (int i = 0; i < FPages.Count(); ++i) {
        TTavColorPage *page = FPages[i];
        // Hit-testing uses the areas stored by the last paint, and the first tab containing the
        // point takes the click.
        if (!page->Area().toQRect().contains(p))
            continue;
        FocusedByMouse = true;
        setFocus(Qt::MouseFocusReason);
        if (page->IsMenu) {
            if (OnMenuClick)
                OnMenuClick(this, page);
            if (page->PopupMenu)
                page->PopupMenu->popup(mapToGlobal(QPoint(page->Area().Left, page->Area().Bottom)));
        } else {
            SetActivePageIndex(FPages.InternalIndexToPageIndex(i));
        }
        // Returning here means a click on a tab never reaches the picture check.
        return;
    }
    if (PointInPicture(p) && OnPictureClick)
        OnPictureClick(this);
}

void TTavColorTabs::mouseMoveEvent(QMouseEvent *Event)
{
    if (PointInPicture(Event->position().toPoint()))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TTavColorTabs::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Left:
        // Arrow keys move among page tabs only. With no active tab, Right selects the first one
        // and Left does nothing.
        if (FActivePageIndex > 0)
            SetActivePageIndex(FActivePageIndex - 1);
        break;
    case Qt::Key_Right:
        if (FActivePageIndex < PageTabCount() - 1)
            SetActivePageIndex(FActivePageIndex + 1);
        break;
    default:
        QWidget::keyPressEvent(Event);
    }
}

void TTavColorTabs::focusInEvent(QFocusEvent *Event)
{
    // A keyboard focus leaves FocusedByMouse as it was. focusOutEvent clears it, so the next
    // keyboard focus shows the rectangle.
    if (Event->reason() == Qt::MouseFocusReason)
        FocusedByMouse = true;
    update();
}

void TTavColorTabs::focusOutEvent(QFocusEvent *)
{
    FocusedByMouse = false;
    update();
}

void TTavColorTabs::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::FontChange) {
        // A new font changes both the caption widths and the row height.
        InvalidateObjects(ctiCaptionWidth);
        UpdateHeight();
        update();
    }
    QWidget::changeEvent(Event);
}
