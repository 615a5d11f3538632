#include "app/MessageBox.h"

#include "app/Application.h"
#include "app/WrappedText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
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

QString FittedText(const QString& text, const QFontMetrics& metrics, const QSize& area) {
    // QMessageBox wraps its text at half the screen's width, at most 500 px, less its icon and
    // margins; the box's height is four fifths of the area at most, less its title and button.
    const int width = std::max(40, std::min(area.width() / 2, 500) - 60);
    const int rows = std::max(2, area.height() * 4 / 5 / std::max(1, metrics.lineSpacing()) - 4);
    const int widest = std::max(1, metrics.horizontalAdvance(QChar(0x6280))); // a full-width character
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList shown;
    int used = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The rows left, one kept for the count of the lines after this one.
        const int left = rows - used - (i + 1 < lines.size() ? 1 : 0);
        QString line = lines[i];
        // A line too long for the rows left is cut where it surely fits, measured only then.
        const qsizetype fits = static_cast<qsizetype>(left) * (width / widest);
        if (line.size() > fits) {
            const int taken = (metrics.horizontalAdvance(line.left(fits * 4)) + width - 1) / width;
            if (taken > left)
                line = line.left(std::max<qsizetype>(1, fits - 1)) + QChar(0x2026); // …
        }
        const int taken = std::max(1, (metrics.horizontalAdvance(line) + width - 1) / width);
        if (taken > left && !shown.isEmpty()) {
            shown << QStringLiteral("ほか %1 件").arg(QLocale(QLocale::English).toString(lines.size() - i));
            break;
        }
        used += taken;
        shown << line;
    }
    return shown.join(QLatin1Char('\n'));
}

bool ShowMessageBox(QWidget* parent, MessageBoxKind kind, const QString& text, const QString& choice) {
    const QString title = QString::fromUtf8(kApplicationTitle);
    const bool plain = kind == MessageBoxKind::Plain;
    const bool about = kind == MessageBoxKind::About;
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QString fitted = screen ? FittedText(text, QFontMetrics(QApplication::font("QMessageBox")),
                                               screen->availableGeometry().size())
                                  : text;
    ProgramBox box(kind == MessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                   about ? title + QStringLiteral(" について") : title, fitted, parent, plain);
    if (about && parent)
        box.setIconPixmap(parent->windowIcon().pixmap(48, 48));
    QAbstractButton* second = nullptr;
    if (!choice.isEmpty()) {
        second = box.addButton(choice, QMessageBox::ActionRole);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    box.exec();
    return second && box.clickedButton() == second;
}
