#include "MessageDialogs.h"

#include "BoxText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <optional>

namespace {

// Rows longer than this are cut to their two ends before they are measured:
// the middle is elided anyway, and shaping a huge row would stall the loop.
constexpr qsizetype kMeasuredRowLength = 4096;
constexpr int kMostShownRows = 20;
constexpr int kMostTextWidth = 480; // below the width at which the box starts wrapping its label

MessagePresenter& presenter()
{
    static MessagePresenter current;
    return current;
}

QRect availableArea(const QWidget* near)
{
    const QScreen* screen = near != nullptr ? near->screen() : nullptr;
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

// The first `count` rows of the text and the last `count` rows, without
// splitting a text of millions of rows into a list.
QStringList headRows(const QString& text, int count)
{
    QStringList rows;
    qsizetype start = 0;
    while (rows.size() < count) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        rows.append(text.mid(start, end < 0 ? -1 : end - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    return rows;
}

QStringList tailRows(const QString& text, int count)
{
    QStringList rows;
    qsizetype end = text.size();
    while (rows.size() < count) {
        const qsizetype newline = end > 0 ? text.lastIndexOf(QLatin1Char('\n'), end - 1) : -1;
        rows.prepend(text.mid(newline + 1, end - newline - 1));
        if (newline < 0)
            break;
        end = newline;
    }
    return rows;
}

// The text as the box can show it within `width` pixels and `rowLimit`
// rows, elided in the middle; nothing when it fits as it is.
std::optional<QString> elidedToFit(const QString& text, const QFontMetrics& metrics, int width, int rowLimit)
{
    bool cut = false;
    QStringList rows;
    if (text.count(QLatin1Char('\n')) + 1 > rowLimit) {
        const int head = rowLimit / 2;
        rows = headRows(text, head) + QStringList{QStringLiteral("…")} + tailRows(text, rowLimit - head - 1);
        cut = true;
    } else {
        rows = text.split(QLatin1Char('\n'));
    }
    for (QString& row : rows) {
        if (row.size() > kMeasuredRowLength)
            row = row.left(kMeasuredRowLength / 2) + QStringLiteral("…") + row.right(kMeasuredRowLength / 2);
        if (metrics.horizontalAdvance(row) > width) {
            row = metrics.elidedText(row, Qt::ElideMiddle, width);
            cut = true;
        }
    }
    if (!cut)
        return std::nullopt;
    return rows.join(QLatin1Char('\n'));
}

// A message box that, once laid out for showing, keeps its whole frame
// inside the screen's available area, so that its button is never out of reach.
class FittedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QRect area = availableArea(this);
        const QMargins frame = frameGeometry().isValid() && frameGeometry() != geometry()
                                   ? QMargins(geometry().left() - frameGeometry().left(),
                                              geometry().top() - frameGeometry().top(),
                                              frameGeometry().right() - geometry().right(),
                                              frameGeometry().bottom() - geometry().bottom())
                                   : QMargins();
        const QRect whole = geometry().marginsAdded(frame);
        const int left = std::clamp(whole.left(), area.left(), std::max(area.left(), area.right() - whole.width() + 1));
        const int top = std::clamp(whole.top(), area.top(), std::max(area.top(), area.bottom() - whole.height() + 1));
        if (left != whole.left() || top != whole.top())
            move(left, top);
    }
};

void showMessageBox(const MessageRequest& request)
{
    createMessageBox(request, QApplication::activeWindow())->exec();
}

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(const MessageRequest& request, QWidget* parent)
{
    auto box = std::make_unique<FittedMessageBox>(
        request.kind == MessageKind::Information ? QMessageBox::Information : QMessageBox::Critical, request.caption,
        QString(), QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const QRect area = availableArea(parent);
    const QFontMetrics metrics(box->font());
    const int width = std::max(1, std::min(area.width() / 2, kMostTextWidth));
    const int rows = std::clamp(area.height() / 3 / std::max(1, metrics.lineSpacing()), 1, kMostShownRows);
    // Shortened as every shell shortens it, then to what this screen's
    // pixels hold.
    const QString shortened = QString::fromStdString(form::BoxText(request.text.toStdString()));
    const std::optional<QString> shown = elidedToFit(shortened, metrics, width, rows);
    if (shown || shortened != request.text) {
        box->setText(shown.value_or(shortened));
        box->setDetailedText(request.text);
    } else {
        box->setText(request.text);
    }

    QPushButton* button = box->addButton(request.button, QMessageBox::AcceptRole);
    box->setDefaultButton(button);
    box->setEscapeButton(button);
    return box;
}

void showMessage(const MessageRequest& request)
{
    if (presenter())
        presenter()(request);
    else
        showMessageBox(request);
}

void setMessagePresenter(MessagePresenter replacement) { presenter() = std::move(replacement); }

MessageRequest FromSharedRequest(const form::MessageRequest& request)
{
    return {request.kind == form::MessageKind::Information ? MessageKind::Information : MessageKind::Error,
            QString::fromStdString(request.caption), QString::fromStdString(request.text),
            QString::fromStdString(request.button)};
}

void showMessage(const form::MessageRequest& request) { showMessage(FromSharedRequest(request)); }
