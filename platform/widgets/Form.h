#pragma once

#include "platform/widgets/Events.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/FormTypes.h"

#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

// A top-level window built from a stored layout in code. While it is being
// constructed (until AfterConstruction) positions, sizes and fonts are taken
// as given for a 96-dpi screen on which the window font's text height is 13;
// AfterConstruction scales them by the ratio of the real text height to 13.
// Width and Height are the outer size, frame and title bar included.
class TForm : public QWidget {
    Q_OBJECT
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // The frame the outer size counts: the stored layouts' frame (4 pixels on
    // each side, a 26-pixel title bar). Qt knows the real frame only after the
    // window manager has framed a shown window, so a fixed one keeps Width and
    // Height the same before and after showing and across runs.
    static QMargins Frame();

    int Left() const { return x(); }
    void SetLeft(int left);
    int Top() const { return y(); }
    void SetTop(int top);
    // After construction a size beyond the screen's available area is fitted
    // to it, and one of zero or less keeps a small usable window.
    int Width() const;
    void SetWidth(int width);
    int Height() const;
    void SetHeight(int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }

    const std::string& Caption() const { return m_caption; }
    void SetCaption(const std::string& caption);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    const TFont& Font() const { return m_font; }
    void SetFont(const TFont& font);
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position) { m_position = position; }
    QWidget* ActiveControl() const { return m_activeControl; }
    void SetActiveControl(QWidget* control);

    // Puts a child control at Left/Top/Width/Height of the client area with
    // its anchors; a tab order >= 0 places it in the Tab sequence.
    void Place(QWidget* control, int left, int top, int width, int height,
        TAnchors anchors = {TAnchorKind::akLeft, TAnchorKind::akTop}, int tabOrder = -1);
    // A control along the bottom edge across the whole client width.
    void AlignBottom(QWidget* control, int height);
    // Takes `height` pixels off the bottom of a placed control, for something
    // laid out below it; a negative height lends it that many below its
    // place instead; 0 gives it back its place exactly as placed.
    void SetBottomInset(QWidget* control, int height);

    // A stored-layout length in this window's pixels (the text height ratio).
    int Scaled(int value) const;
    bool Loading() const { return m_loading; }
    // Ends the construction: scales the layout, then runs OnCreate. An error
    // from OnCreate is reported; the window stays usable.
    void AfterConstruction();

    TNotifyEvent OnCreate;
    TCloseEvent OnClose;

signals:
    // The window has been closed by the user or by close().
    void Closed();

public:
    void setVisible(bool visible) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> control;
        QRect rect;
        QSize client; // client size when placed
        TAnchors anchors;
        TAlign align = TAlign::alNone;
        int tabOrder = -1;
        int bottomInset = 0;
    };

    // The client length for an outer length of any value: no more than the
    // available outer length, less the frame, and at least the minimum.
    static int clientLength(int outer, int available, int frame, int minimum);
    void endLoading();
    int designFontTextHeight() const;
    QSize availableOuterSize() const;
    void layoutControls();
    void applyTabOrder();
    bool redirectWheel(QWidget* receiver, QEvent* event);

    std::vector<Placement> m_placements;
    std::string m_caption;
    TColor m_color = clBtnFace;
    TFont m_font;
    TPosition m_position = TPosition::poDesigned;
    QPointer<QWidget> m_activeControl;
    int m_scaleNumerator = 13;
    bool m_loading = true;
    bool m_focusGiven = false;
    bool m_redirecting = false;
    bool m_closeFailed = false; // the previous close failed in OnClose

    static constexpr QSize kMinimumClient {120, 60};
};

// Whether a control made with `parent` is in a form still being built: its
// font is then the design font, which the form's scaling may replace, and
// loading a font costs. Such a control measures its font when polished: the
// form polishes its controls at the end of the building.
bool InFormBeingBuilt(const QWidget* parent);
