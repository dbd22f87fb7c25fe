// A strip of coloured tabs standing in for the tabs of a page control; tabs
// either select a page or drop down a menu.
#pragma once

#include "foundation/TavUtilImage.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QTabWidget;
class TTavColorTabs;

enum TTavColorTabsColors { ctcFromPages, ctcBlue, ctcVozid };

// Cached values to recompute at the next paint (a set of flags).
enum TTavColorTabsInvalidateObj : unsigned { ctiTabColors = 1u << 0, ctiCaptionWidth = 1u << 1 };
using TTavColorTabsInvalidateObjs = unsigned;

class TTavColorPage {
public:
    TTavColorPage() = default;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    // The index of the tab's page in the page control.
    int Tag() const { return FTag; }
    void SetTag(int Value);
    // Where the tab was painted last.
    TRect Area() const { return FArea; }
    TTavColorTabs *Parent() const { return FParent; }
    QString Badge() const { return FBadge; }
    void SetBadge(const QString &Value);
    int ImageIndex = -1;
    bool IsMenu = false;
    QPointer<QMenu> PopupMenu;

    // Copies caption, colour, tag and area.
    void Assign(const TTavColorPage &Source);

private:
    friend class TTavColorTabs;
    friend class TTavColorPages;
    void Changed();

    QString FCaption;
    TColor FColor = 0;
    int FTag = 0;
    TRect FArea;
    TTavColorTabs *FParent = nullptr;
    QString FBadge;
};

class TTavColorPages {
public:
    explicit TTavColorPages(TTavColorTabs *ColorTabs = nullptr) : ColorTabs(ColorTabs) {}

    int Count() const { return int(m_items.size()); }
    TTavColorPage *Items(int Index) const { return m_items.at(size_t(Index)).get(); }
    TTavColorPage *operator[](int Index) const { return Items(Index); }
    // Appends or inserts a new page owned by the list; returns it.
    TTavColorPage *Add();
    TTavColorPage *Insert(int Index);
    void Delete(int Index);
    void Clear();

    // One page per visible page of the page control, whose own tabs are hidden.
    void LoadFromPageControl(QTabWidget *PageControl);
    int IndexOfTag(int Tag) const;
    int PageIndexToInternalIndex(int PageIndex) const;
    int InternalIndexToPageIndex(int Index) const;

    TTavColorTabs *ColorTabs;

private:
    std::vector<std::unique_ptr<TTavColorPage>> m_items;
};

class TTavColorTabs : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject *Sender)>;
    using TTavColorPageEvent = std::function<void(QObject *Sender, TTavColorPage *Page)>;

    explicit TTavColorTabs(QWidget *parent = nullptr);
    ~TTavColorTabs() override;

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor Value);

    TTavColorPages &Pages() { return FPages; }
    // Copies the pages of another list.
    void SetPages(const TTavColorPages &Value);

    int ActivePageIndex() const { return FActivePageIndex; }
    void SetActivePageIndex(int Value);
    int ActivePageIndexFromPageControl() const;
    void SetActivePageIndexFromPageControl(int Value);

    TTavColorTabsColors TabColors() const { return FTabColors; }
    void SetTabColors(TTavColorTabsColors Value);
    int ActivePageBottomLineHeight() const { return FActivePageBottomLineHeight; }
    void SetActivePageBottomLineHeight(int Value);
    const TPicture &Picture() const { return FPicture; }
    void SetPicture(const TPicture &Value);
    int PictureLeftMargin() const { return FPictureLeftMargin; }
    void SetPictureLeftMargin(int Value);
    bool SameSizeTabs() const { return FSameSizeTabs; }
    void SetSameSizeTabs(bool Value);
    bool ShowEmtpyTabsForMissingColors() const { return FShowEmptyTabs; }
    void SetShowEmtpyTabsForMissingColors(bool Value);
    // Not owned; the caller keeps it alive or sets another.
    const TImageList *Images() const { return FImages; }
    void SetImages(const TImageList *Value);
    TColor MenuFontColor() const { return FMenuFontColor; }
    void SetMenuFontColor(TColor Value);
    TColor MenuColor() const { return FMenuColor; }
    void SetMenuColor(TColor Value);

    TNotifyEvent OnChange;
    TNotifyEvent OnPictureClick;
    TTavColorPageEvent OnMenuClick;

    // Recomputes colours and caption widths at the next paint.
    void InvalidateObjects(TTavColorTabsInvalidateObjs Objs);
    // The strip's height for its font: the tab row and the band under it.
    int StripHeight() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    void AssignTabColors();
    TColor GetActivePageColor() const;
    bool PointInPicture(const QPoint &P) const;
    int PageTabCount() const;
    int RowHeight() const;
    void UpdateHeight();

    TColor FColor;
    TColor FFontColor;
    TTavColorPages FPages;
    int FActivePageIndex = 0;
    TTavColorTabsColors FTabColors = ctcFromPages;
    int FActivePageBottomLineHeight = 6;
    TPicture FPicture;
    int FPictureLeftMargin = 0;
    bool FSameSizeTabs = false;
    bool FShowEmptyTabs = false;
    const TImageList *FImages = nullptr;
    TColor FMenuFontColor;
    TColor FMenuColor = RGB(224, 237, 248);

    int CaptionWidth = 0;
    int ImgTop = 0;
    int ImgLeft = 0;
    bool FocusedByMouse = false;
    TTavColorTabsInvalidateObjs InvalidateObjs = ctiTabColors | ctiCaptionWidth;
};
