#pragma once

#include "platform/widgets/Canvas.h"
#include "platform/widgets/Events.h"

#include <QListWidget>
#include <string>
#include <vector>

// A list box whose rows are drawn by DrawItem on a prepared canvas, at a
// fixed item height. Base of the file and folder lists.
class TOwnerDrawListBox : public QListWidget {
    Q_OBJECT
public:
    explicit TOwnerDrawListBox(QWidget* parent = nullptr);

    // The entries: Count() and each entry's text as bytes (file names are
    // the kernel's bytes) or as shown.
    class TItems final {
    public:
        explicit TItems(const TOwnerDrawListBox& box)
            : m_box(box)
        {
        }
        int Count() const;
        std::string operator[](int index) const;
        QString Text(int index) const;

    private:
        const TOwnerDrawListBox& m_box;
    };

    int ItemHeight() const { return m_itemHeight; }
    void SetItemHeight(int height);
    TColor Color() const { return m_color; }
    void SetColor(TColor color);
    TCanvas& Canvas() { return m_canvas; }

    TNotifyEvent OnEnter;

protected:
    // Draws entry `Index`; the default is its text at Left + 2, top-aligned.
    virtual void DrawItem(int Index, const QRect& Rect, TOwnerDrawState State);

    // The selected entry or -1; selecting sends no notification.
    int selectedRow() const;
    void selectRow(int row);
    void setEntries(const std::vector<std::string>& names);
    // Brings the entries to `names`, sorted as the present ones are, by
    // taking out the entries that are gone and putting in the new ones where
    // they belong: the entries that stay keep their selection, the focus
    // frame and the scroll position. Sends no notification. False when the
    // entries were `names` already.
    bool updateEntries(const std::vector<std::string>& names);
    // Called after mouse and key input that may have changed the selection.
    virtual void userInput() { }

    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    TItems itemsView() const { return TItems(*this); }

private:
    friend class TItems;

    static QListWidgetItem* newEntry(const std::string& name);

    TCanvas m_canvas;
    TColor m_color = clWindow;
    int m_itemHeight = 16;
};
