// Qt's own texts in the window (the results pane's context menu, the tab scroll buttons) are Japanese,
// whatever the system's language, once Qt's Japanese translation is installed.
#include "WindowFixture.h"

#include "app/Application.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

using namespace guitest;

namespace {

bool qtTranslationInstalled() {
    return QFile::exists(QtTranslationsFolder() + QStringLiteral("/qtbase_ja.qm"));
}

/// The actions of the context menu the pane opens at a right click: object name → text, the
/// shortcut shown after the tab left off. Closes the menu once read.
QMap<QString, QString> contextMenuActions(QPlainTextEdit* pane) {
    const QPoint at = pane->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(pane->viewport(), &event);
    QMap<QString, QString> actions;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return actions;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            actions.insert(action->objectName(), action->text().section(QLatin1Char('\t'), 0, 0));
    }
    menu->close();
    return actions;
}

} // namespace

class TestQtTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void init();
    void paneContextMenu();
    void tabScrollButtons();
};

void TestQtTexts::init() {
    if (!qtTranslationInstalled())
        QSKIP("Qt's Japanese translation (qt6-translations-l10n) is not installed");
}

void TestQtTexts::paneContextMenu() {
    WindowFixture f({{"kaede", "楓", {}, false}});
    ModalBoxCatcher catcher;
    const TMainForm& window = f.open();
    auto* pages = child<QTabWidget>(window, "ptbMain");
    pages->setCurrentWidget(child<QWidget>(window, "TabSheet3"));
    auto* pane = child<QPlainTextEdit>(window, "memResult");
    pane->setPlainText(QStringLiteral("a line to copy"));
    pane->selectAll();

    const QMap<QString, QString> expected{
        {QStringLiteral("edit-undo"), QStringLiteral("元に戻す(&U)")},
        {QStringLiteral("edit-redo"), QStringLiteral("やり直す(&R)")},
        {QStringLiteral("edit-cut"), QStringLiteral("切り取り(&T)")},
        {QStringLiteral("edit-copy"), QStringLiteral("コピー(&C)")},
        {QStringLiteral("edit-paste"), QStringLiteral("貼り付け(&P)")},
        {QStringLiteral("edit-delete"), QStringLiteral("削除")},
        {QStringLiteral("select-all"), QStringLiteral("すべてを選択")},
    };
    QCOMPARE(contextMenuActions(pane), expected);
    QCOMPARE(catcher.boxes().size(), 0);
}

void TestQtTexts::tabScrollButtons() {
    WindowFixture f({{"kaede", "楓", {}, false}});
    const TMainForm& window = f.open();
    const QList<QPair<const char*, QString>> buttons{
        {"ScrollLeftButton", QStringLiteral("左へスクロール")},
        {"ScrollRightButton", QStringLiteral("右へスクロール")},
    };
    for (const auto& [name, text] : buttons) {
        const QList<QToolButton*> found = window.findChildren<QToolButton*>(QString::fromLatin1(name));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first()->accessibleName(), text);
    }
}

QTEST_MAIN(TestQtTexts)
#include "tst_qttexts.moc"
