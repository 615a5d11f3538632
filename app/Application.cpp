#include "app/Application.h"

#include "app/WindowFont.h"
#include "app/lists/CompactItemDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QSettings>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>

#include <cstdio>

namespace {

/// The Windows look, with the check boxes of list items a little smaller than the 12-pixel items.
class WindowStyle : public QProxyStyle {
public:
    WindowStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if ((metric == PM_IndicatorWidth || metric == PM_IndicatorHeight) &&
            qobject_cast<const QAbstractItemView*>(widget))
            return CompactItemDelegate::kItemHeight - 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    /// A focused drop-down shows its text highlighted; one without text would be a solid highlight
    /// bar that reads as a selected blank item, so it shows only the focus frame.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (control != CC_ComboBox || !box || box->editable || !box->currentText.isEmpty() ||
            !(box->state & State_HasFocus)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        QStyleOptionComboBox unfocused = *box;
        unfocused.state &= ~State_HasFocus;
        QProxyStyle::drawComplexControl(control, &unfocused, painter, widget);
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(*box);
        focus.rect = subElementRect(SE_ComboBoxFocusRect, box, widget);
        focus.backgroundColor = box->palette.color(QPalette::Base);
        drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
};

/// Qt's own texts (the pane's context menu, the tab scroll buttons) in Japanese like the rest of the
/// window, whatever the system's language. Without Qt's translations installed they stay English.
void installQtTranslation() {
    QCoreApplication* app = QCoreApplication::instance();
    const QString name = QStringLiteral("qtbase_ja");
    if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return; // set up already
    auto* translator = new QTranslator(app);
    translator->setObjectName(name);
    if (!translator->load(name, QtTranslationsFolder()) || !QCoreApplication::installTranslator(translator))
        delete translator;
}

} // namespace

QString QtTranslationsFolder() {
#ifdef _WIN32
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

void PrepareApplication(const std::string& programFolder) {
    const QString title = QString::fromUtf8(kApplicationTitle);
    QApplication::setApplicationName(title);
    QApplication::setApplicationDisplayName(title);
    // The id of the installed desktop entry, icon and metadata, which desktops match the window to.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopFileName));
    installQtTranslation();
    // Without a Japanese font every text of the window is a row of boxes: the packages carry IPA
    // Gothic beside the program for a system that has none of the window's fonts.
    if (PrepareWindowFont(programFolder).isEmpty())
        std::fputs("zelkomo: no Japanese font for the window; install IPA Gothic (fonts-ipafont-gothic)\n",
                   stderr);
    // Group frames with their caption on the frame line and plain drop-down lists; the popup list
    // also stays short however long the move table is.
    // NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks): the application owns its style and deletes it
    QApplication::setStyle(new WindowStyle);
    // Qt's file dialog keeps its last folder and history in a settings file of its own. The program
    // keeps no state and writes only the file the user saves, so those settings go to a folder that
    // cannot exist. On Windows they would go to the registry, which no path moves: there the program
    // shows the system's dialogs instead (FileChooser).
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    }
    // NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)
}
