#include "features/season/ChartPane.h"

#include "controls/QelRichEdit.h"
#include "features/season/ChartModule.h"
#include "features/season/SeasonStandings.h"
#include "features/season/StandingsTable.h"
#include "platform/core/FileSystem.h"
#include "platform/core/Registry.h"
#include "platform/core/Unicode.h"
#include "platform/widgets/EmojiFace.h"
#include "platform/widgets/ErrorReport.h"
#include "platform/widgets/ItemCell.h"
#include "platform/widgets/SaveFile.h"
#include "window/Main.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

namespace {

constexpr int kHandleHeight = 6;
constexpr int kLegendWidth = 190;
constexpr int kKeyRole = Qt::UserRole;
// The chart's size in an exported page.
constexpr QSize kPictureSize(960, 480);

QString decoded(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string encoded(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

const char* extensionOf(ChartPane::Format format)
{
    return format == ChartPane::Format::Png ? ".png" : ".svg";
}

std::optional<std::string> askForTarget(QWidget* parent, const std::string& suggested, ChartPane::Format format)
{
    const QString filter
        = format == ChartPane::Format::Png ? QStringLiteral("PNG image (*.png)") : QStringLiteral("SVG image (*.svg)");
    // The question about an existing file is asked once, by the save itself.
    const QString chosen = QFileDialog::getSaveFileName(
        parent, QStringLiteral("Save chart"), decoded(suggested), filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty())
        return std::nullopt;
    const QString extension = QString::fromLatin1(extensionOf(format));
    return encoded(chosen.endsWith(extension, Qt::CaseInsensitive) ? chosen : chosen + extension);
}

std::optional<QSize> askForSize(QWidget* parent, QSize suggested)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Picture size"));
    auto* form = new QFormLayout(&dialog);
    auto spin = [&](int value, int least, int most) {
        auto* box = new QSpinBox(&dialog);
        box->setRange(least, most);
        box->setValue(value);
        box->setSuffix(QStringLiteral(" px"));
        return box;
    };
    QSpinBox* width = spin(suggested.width(), ChartPane::kSmallestSave.width(), ChartPane::kLargestSave.width());
    QSpinBox* height = spin(suggested.height(), ChartPane::kSmallestSave.height(), ChartPane::kLargestSave.height());
    width->setObjectName(QStringLiteral("ChartWidth"));
    height->setObjectName(QStringLiteral("ChartHeight"));
    form->addRow(QStringLiteral("&Width:"), width);
    form->addRow(QStringLiteral("&Height:"), height);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return QSize(width->value(), height->value());
}

QIcon swatch(TColor color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
    return QIcon(pixmap);
}

// Draws a legend entry's text as rich text with its emoji in the emoji face:
// a list item has one font, and its fallback would draw an emoji and its skin
// tone apart. The item keeps its plain text for reading and accessibility.
class LegendDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const auto [text, style] = DrawItemCellWithoutText(painter, item);
        const QRect area = ItemCellTextArea(*style, item);
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(item.font);
        const bool selected = item.state & QStyle::State_Selected;
        const QColor color = item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        document.setHtml(QStringLiteral("<span style=\"color:%1; white-space:pre\">%2</span>")
                             .arg(color.name(), EmojiRichText(FromQString(text))));
        painter->save();
        painter->setClipRect(area);
        painter->translate(area.left(), area.top() + (area.height() - document.size().height()) / 2);
        document.drawContents(painter);
        painter->restore();
    }
};

// Scrolls a list by the wheel over it, ahead of the form's own handling of
// the wheel, which hands it to the focused control.
class LegendWheel final : public QObject {
public:
    explicit LegendWheel(QListWidget& list)
        : QObject(&list)
        , m_list(list)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || watched != m_list.viewport())
            return false;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = m_list.verticalScrollBar();
        const int lines = -wheel->angleDelta().y() * QApplication::wheelScrollLines() / 120;
        bar->setValue(bar->value() + lines * bar->singleStep());
        // Taken at the list's ends too, so that it never reaches the table.
        event->accept();
        return true;
    }

private:
    QListWidget& m_list;
};

} // namespace

ChartPane::ChartPane(TForm1& form, SeasonStandings& standings)
    : QWidget(&form)
    , m_form(form)
    , m_standings(standings)
{
    setObjectName(QStringLiteral("ChartPane"));
    setAccessibleName(QStringLiteral("Chart"));
    hide();

    // The saved choice; none, or a value of another type, is the default.
    bool shown = true;
    int height = kDefaultHeight;
    ReadSavedSettings([&](TRegistry& registry) {
        shown = registry.ReadBool(ShownValue);
        height = registry.ReadInteger(HeightValue);
    });
    m_height = std::max(kMinimumHeight, height);

    ChooseTarget
        = [this](const std::string& suggested, Format format) { return askForTarget(&m_form, suggested, format); };
    ChooseSize = [this](QSize suggested) { return askForSize(&m_form, suggested); };

    m_showAction = new QAction(QStringLiteral("Show c&hart"), this);
    m_showAction->setObjectName(QStringLiteral("ShowChartAction"));
    m_showAction->setCheckable(true);
    m_showAction->setChecked(shown);
    // Only standings have a chart: a file's menu stays as it was.
    m_showAction->setVisible(false);
    connect(m_showAction, &QAction::toggled, this, &ChartPane::applyPlace);
    form.QelRichEdit1->addAction(m_showAction);

    form.QelRichEdit1->installEventFilter(this);
    form.installEventFilter(this);

    connect(&standings, &SeasonStandings::StandingsShown, this, &ChartPane::standingsShown);
    connect(&standings, &SeasonStandings::StandingsHidden, this, &ChartPane::standingsHidden);
    // The table's current row, or the competitor shown, is drawn bold.
    connect(&standings, &SeasonStandings::CurrentChanged, this, &ChartPane::scheduleFollowCaret);
    connect(&standings, &SeasonStandings::ChartKeysAsked, this, &ChartPane::ShowOnlyLines);

    // Export and print take the chart as the pane shows it.
    form.PictureOfShown = [previous = form.PictureOfShown, pane = QPointer<ChartPane>(this)] {
        if (pane && pane->m_inset > 0 && pane->m_chart)
            return std::optional<ShownPicture>(pane->picture());
        return previous ? previous() : std::optional<ShownPicture>();
    };

    AttachHandler(form.OnSaveSettings, this, [this](TRegistry& registry) {
        registry.WriteBool(ShownValue, WantShown());
        registry.WriteInteger(HeightValue, m_height);
    });
}

void ChartPane::build()
{
    if (m_handle)
        return;
    m_handle = new QWidget(this);
    m_handle->setObjectName(QStringLiteral("ChartPaneHandle"));
    m_handle->setFixedHeight(kHandleHeight);
    m_handle->setCursor(Qt::SplitVCursor);
    m_handle->installEventFilter(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_handle);

    SeasonChartModule* module = ChartModule();
    if (!module) {
        m_missing = new QLabel(QStringLiteral("Charts are not installed."), this);
        m_missing->setObjectName(QStringLiteral("ChartMissing"));
        m_missing->setTextFormat(Qt::PlainText);
        m_missing->setAlignment(Qt::AlignCenter);
        m_missing->setEnabled(false);
        column->addWidget(m_missing, 1);
        return;
    }

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("ChartTabs"));
    m_tabs->addTab(QStringLiteral("Points"));
    m_tabs->addTab(QStringLiteral("Positions"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    connect(m_tabs, &QTabBar::currentChanged, this,
        [this](int index) { m_chart->SetKind(index == 1 ? ChartKind::Positions : ChartKind::Points); });

    m_chart = module->CreateChart(this);
    m_chartWidget = m_chart->Widget();
    m_chartWidget->setMinimumHeight(60);
    m_chartWidget->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_savePng = new QAction(QStringLiteral("Save chart as &PNG…"), this);
    m_saveSvg = new QAction(QStringLiteral("Save chart as &SVG…"), this);
    connect(m_savePng, &QAction::triggered, this, [this] { Guarded([this] { RunSave(Format::Png); }); });
    connect(m_saveSvg, &QAction::triggered, this, [this] { Guarded([this] { RunSave(Format::Svg); }); });
    m_chartWidget->addAction(m_savePng);
    m_chartWidget->addAction(m_saveSvg);

    m_legend = new QListWidget(this);
    m_legend->setObjectName(QStringLiteral("ChartLegend"));
    m_legend->setAccessibleName(QStringLiteral("Chart legend"));
    m_legend->setFixedWidth(kLegendWidth);
    m_legend->setMouseTracking(true);
    m_legend->setUniformItemSizes(true);
    // The form hands wheel input to the control with the focus, wherever
    // the pointer is: over the legend, the wheel scrolls the legend. Filters
    // of the application run last installed first, so this one comes before
    // the form's.
    qApp->installEventFilter(new LegendWheel(*m_legend));
    m_legend->setItemDelegate(new LegendDelegate(m_legend));
    m_legend->installEventFilter(this);
    m_legend->viewport()->installEventFilter(this);
    connect(m_legend, &QListWidget::itemClicked, this, &ChartPane::legendClicked);
    connect(m_legend, &QListWidget::itemEntered, this, &ChartPane::legendEntered);
    m_chart->SetOnLinesChanged([this] { checkLegend(); });

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(m_chartWidget, 1);
    row->addWidget(m_legend);
    column->addWidget(m_tabs);
    column->addLayout(row, 1);
}

bool ChartPane::WantShown() const
{
    return m_showAction->isChecked();
}

void ChartPane::SetWantShown(bool shown)
{
    m_showAction->setChecked(shown);
}

void ChartPane::SetChosenHeight(int height)
{
    m_height = std::max(kMinimumHeight, height);
    applyPlace();
}

void ChartPane::standingsShown(const Standings& standings, const SeasonData&, const SeasonOptions& options)
{
    m_folder = standings.folder;
    const bool first = !m_active;
    m_active = true;
    // Built the first time, so that a start without standings pays nothing for it.
    build();
    if (m_chart) {
        m_chart->SetData(BuildChartData(standings, options));
        fillLegend();
    }
    m_showAction->setVisible(true);
    if (first)
        makeRoom();
    applyPlace();
    followCaret();
}

void ChartPane::standingsHidden()
{
    m_active = false;
    m_showAction->setVisible(false);
    // A file is shown: the season's chart would only hold memory now.
    if (m_chart) {
        m_chart->Clear();
        m_legend->clear();
    }
    applyPlace();
}

// The room the table wants above the chart: kTableRows rows and
// kTableRaces race columns.
QSize ChartPane::tableRoom() const
{
    return m_standings.RoomFor(kTableRows, kTableRaces);
}

// Standings shown in a window too small for the table and a readable chart
// (the first-start size has room for two rows): the window grows to fit,
// within the screen's available area, once for each showing of standings.
// Growing was chosen over putting the chart beside the table because the
// table needs the width for its race columns, and over collapsing the chart
// because the chart is half of what standings are read for; where the
// screen is too small, applyPlace collapses the chart instead.
void ChartPane::makeRoom()
{
    if (m_form.isMaximized() || m_form.isFullScreen() || !m_form.isVisible())
        return;
    const QRect place = m_form.QelRichEdit1->geometry().adjusted(0, 0, 0, m_inset);
    const QSize table = tableRoom();
    const int chart = WantShown() ? m_height : 0;
    const int growWidth = std::max(0, table.width() - place.width());
    const int growHeight = std::max(0, table.height() + chart - place.height());
    if (growWidth == 0 && growHeight == 0)
        return;
    const QScreen* screen = m_form.screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QRect frame = m_form.frameGeometry();
    const QSize outer(std::min(available.width(), frame.width() + growWidth),
        std::min(available.height(), frame.height() + growHeight));
    m_form.SetWidth(outer.width());
    m_form.SetHeight(outer.height());
    // Kept on the screen: moved up and left as far as the growth needs.
    const QRect grown = m_form.frameGeometry();
    const int x
        = std::clamp(grown.x(), available.left(), std::max(available.left(), available.right() + 1 - grown.width()));
    const int y
        = std::clamp(grown.y(), available.top(), std::max(available.top(), available.bottom() + 1 - grown.height()));
    if (x != grown.x() || y != grown.y())
        m_form.move(x, y);
}

// Lays the pane out below the view, or gives the view its place back.
void ChartPane::applyPlace()
{
    TQelRichEdit& view = *m_form.QelRichEdit1;
    int inset = 0;
    // A season without races has nothing to draw; without the module the
    // pane says so in the chart's place. Where even the chart's least
    // height would leave the table fewer rows than it needs, the chart
    // collapses (Show chart stays chosen, and it comes back with the room).
    const int whole = view.height() + m_inset;
    const bool room = whole - kMinimumHeight >= std::min(tableRoom().height(), kTableCollapseBelow);
    if (m_active && WantShown() && room && (m_chart ? !m_chart->Data().lines.empty() : m_missing != nullptr)) {
        inset
            = std::clamp(m_height, std::min(kMinimumHeight, whole / 2), std::max(kMinimumHeight, whole - kViewMinimum));
        inset = std::min(inset, whole);
    }
    if (inset != m_inset) {
        m_inset = inset;
        m_form.SetViewBottomInset(inset);
    }
    if (m_inset == 0) {
        hide();
        return;
    }
    setGeometry(view.x(), view.y() + view.height(), view.width(), m_inset);
    show();
    raise();
}

void ChartPane::fillLegend()
{
    const QSignalBlocker blocker(m_legend);
    m_legend->clear();
    const ChartData& data = m_chart->Data();
    const std::vector<TColor>& colors = m_chart->Colors();
    for (std::size_t i = 0; i < data.lines.size(); ++i) {
        const ChartLine& line = data.lines[i];
        auto* item = new QListWidgetItem(
            swatch(colors[i]), QStringLiteral("%1. %2").arg(line.position).arg(ToQString(line.name)), m_legend);
        item->setData(kKeyRole, QString::fromStdString(line.key));
        item->setToolTip(QStringLiteral("Click to show or hide the line"));
    }
    checkLegend();
}

void ChartPane::checkLegend()
{
    const QSignalBlocker blocker(m_legend);
    for (int i = 0; i < m_legend->count(); ++i) {
        QListWidgetItem* item = m_legend->item(i);
        const bool shown = m_chart->IsLineShown(item->data(kKeyRole).toString().toStdString());
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
}

void ChartPane::legendClicked(QListWidgetItem* item)
{
    const std::string key = item->data(kKeyRole).toString().toStdString();
    m_chart->SetLineShown(key, !m_chart->IsLineShown(key));
    if (m_chart->IsLineShown(key))
        m_chart->SetHovered(key);
}

void ChartPane::legendEntered(QListWidgetItem* item)
{
    const std::string key = item->data(kKeyRole).toString().toStdString();
    m_chart->SetHovered(m_chart->IsLineShown(key) ? std::optional(key) : std::nullopt);
}

void ChartPane::scheduleFollowCaret()
{
    if (m_followPending || !m_active)
        return;
    m_followPending = true;
    // After the view has handled the key or click that moves the caret.
    QMetaObject::invokeMethod(this, &ChartPane::followCaret, Qt::QueuedConnection);
}

void ChartPane::followCaret()
{
    m_followPending = false;
    if (!m_active || !m_chart)
        return;
    m_chart->SetHighlighted(m_standings.CurrentKey());
}

void ChartPane::ShowOnlyLines(const std::vector<std::string>& keys)
{
    if (!m_chart)
        return;
    if (keys.empty()) {
        if (m_keysBefore) {
            m_chart->SetShownKeys(*m_keysBefore);
            m_keysBefore.reset();
        }
        return;
    }
    if (!m_keysBefore)
        m_keysBefore = m_chart->ShownKeys();
    m_chart->SetShownKeys(keys);
}

ShownPicture ChartPane::picture() const
{
    ShownPicture picture;
    const QByteArray svg = m_chart->Svg(kPictureSize);
    // An element in a page, not a document of its own.
    const qsizetype start = svg.indexOf("<svg");
    picture.svg = svg.mid(start < 0 ? 0 : start).toStdString();
    picture.paint = [widget = QPointer<QWidget>(m_chartWidget), chart = m_chart](
                        QPainter& painter, const QRectF& area) {
        // The view goes with its widget.
        if (!widget)
            return;
        // The page's width, and the chart's own proportions.
        const double height = std::min(area.height(), area.width() * kPictureSize.height() / kPictureSize.width());
        chart->Paint(painter, QRectF(area.topLeft(), QSizeF(area.width(), height)));
    };
    return picture;
}

std::string ChartPane::Suggested(Format format) const
{
    std::string folder = m_folder;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string kind = m_chart && m_chart->Kind() == ChartKind::Positions ? "-positions" : "-points";
    return FileSystem::Join(FileSystem::ParentOf(folder), FileSystem::NameOf(folder) + kind + extensionOf(format));
}

bool ChartPane::Save(const std::string& path, Format format, QSize size)
{
    return !RefusedReplacing(path) && write(path, format, size);
}

void ChartPane::RunSave(Format format)
{
    std::optional<std::string> target = ChooseTarget(Suggested(format), format);
    // "No" to replacing a file goes back to the dialog with the name kept.
    while (target && RefusedReplacing(*target))
        target = ChooseTarget(*target, format);
    if (!target)
        return;
    const std::optional<QSize> size = ChooseSize(m_saveSize);
    if (!size)
        return;
    m_saveSize = size->expandedTo(kSmallestSave).boundedTo(kLargestSave);
    write(*target, format, m_saveSize);
}

bool ChartPane::write(const std::string& path, Format format, QSize size) const
{
    bool written = false;
    if (!m_chart)
        return written;
    Guarded([&] {
        if (size.isEmpty())
            size = m_saveSize;
        QByteArray data;
        if (format == Format::Svg) {
            data = m_chart->Svg(size);
        } else {
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            m_chart->Image(size).save(&buffer, "PNG");
        }
        SaveWholeFile(path, data);
        written = true;
    });
    return written;
}

bool ChartPane::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* view = m_form.QelRichEdit1;
    // The view hidden behind what is shown in its place has no events of its
    // own: the window's resizing lays it out as well.
    if (watched == view || watched == &m_form) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            // The window was laid out again: fit the pane to the view's new place.
            if (m_inset > 0 || (m_active && WantShown()))
                QMetaObject::invokeMethod(this, &ChartPane::applyPlace, Qt::QueuedConnection);
        }
    } else if (m_handle && watched == m_handle) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                m_dragFrom = static_cast<int>(mouse->globalPosition().y());
                m_dragHeight = m_inset;
            }
            return true;
        }
        case QEvent::MouseMove:
            if (m_dragFrom) {
                const int y = static_cast<int>(static_cast<QMouseEvent*>(event)->globalPosition().y());
                const int whole = view->height() + m_inset;
                m_height = std::clamp(
                    m_dragHeight - (y - *m_dragFrom), kMinimumHeight, std::max(kMinimumHeight, whole - kViewMinimum));
                applyPlace();
            }
            return true;
        case QEvent::MouseButtonRelease:
            m_dragFrom.reset();
            return true;
        default:
            break;
        }
    } else if (m_legend && watched == m_legend->viewport() && event->type() == QEvent::Leave) {
        m_chart->SetHovered(std::nullopt);
    } else if (m_legend && watched == m_legend && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && m_legend->currentItem()) {
            legendClicked(m_legend->currentItem());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
