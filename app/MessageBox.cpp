#include "app/MessageBox.h"

#include "app/Application.h"
#include "app/WrappedText.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

/// A box of the program: its text always within the screen, and a plain box placed in the middle
/// of the screen instead of over its parent.
class ProgramBox : public QMessageBox {
public:
    ProgramBox(Icon icon, const QString& caption, const QString& text, QWidget* parent, bool centred)
        : QMessageBox(icon, caption, text, QMessageBox::Ok, parent), m_centred(centred) {}

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // settles the size and the usual place
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        wrapWithinScreen(screen->availableGeometry().width());
        if (m_centred)
            move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
    }

private:
    /// A word too long for the box's line runs past its edge and is cut off: the text then shows in
    /// its place broken inside words too, in a box no wider than the screen.
    void wrapWithinScreen(int screenWidth) {
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!label || !grid)
            return;
        const int frame = frameGeometry().width() - geometry().width();
        const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), QWIDGETSIZE_MAX),
                                                              Qt::TextWordWrap, label->text());
        if (lines.width() <= label->width() && width() + frame <= screenWidth)
            return;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
        // The text keeps the label's width, less what the box overhangs the screen. A fixed width,
        // since the box sizes itself anew from its layout's minimum whenever its layout changes.
        const int overhang = std::max(0, width() + frame - screenWidth);
        auto* wrapped = new WrappedText(label->text(), this);
        wrapped->setObjectName(QStringLiteral("wrappedText"));
        wrapped->setFixedWidth(std::max(1, label->width() - overhang));
        label->hide();
        grid->addWidget(wrapped, row, column, rowSpan, columnSpan);
        wrapped->show();
        grid->activate();
        setFixedSize(width() - overhang, grid->totalHeightForWidth(width() - overhang));
    }

    bool m_centred;
};

} // namespace

void ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text) {
    const QString title = QString::fromUtf8(kApplicationTitle);
    const bool plain = kind == MessageBoxKind::Plain;
    const bool about = kind == MessageBoxKind::About;
    ProgramBox box(kind == MessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                   about ? title + QStringLiteral(" について") : title, text, parent, plain);
    if (about && parent)
        box.setIconPixmap(parent->windowIcon().pixmap(48, 48));
    box.exec();
}
