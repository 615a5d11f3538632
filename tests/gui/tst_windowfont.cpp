// The window's font: the family it takes, IPA Gothic registered from the program's folder when the
// system has none of the window's fonts, and a glyph for every character of every text it shows.
#include "WindowFixture.h"
#ifndef _WIN32
#include "FolderChain.h"
#endif

#include "app/WindowFont.h"
#include "app/setup/SetupFile.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace guitest;

namespace {

const QString kNoSuchFamily = QStringLiteral("Zelkomo No Such Font");

/// The font the tests register: the one the build copies beside the test programs, as the packages
/// put it beside the program.
QString bundledFont() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kBundledFontFile));
}

/// A program folder whose fonts/ipag.ttf holds bytes; null bytes: a folder of that name instead.
void writeFontFile(const QTemporaryDir& folder, const QByteArray& bytes) {
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("fonts")));
    const QString path = QDir(folder.path()).filePath(QString::fromLatin1(kBundledFontFile));
    if (bytes.isNull()) {
        QVERIFY(QDir().mkpath(path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

/// Every text a user sees on widget itself (not its children): captions, items, tab titles, actions.
QStringList shownTexts(const QWidget& widget) {
    QStringList texts{widget.windowTitle(), widget.toolTip()};
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        texts << button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        texts << group->title();
    if (const auto* tabs = qobject_cast<const QTabWidget*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    if (const auto* box = qobject_cast<const QComboBox*>(&widget)) {
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    }
    if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget); view && view->model()) {
        for (int row = 0; row < view->model()->rowCount(); ++row)
            texts << view->model()->index(row, 0).data().toString();
    }
    if (const auto* pane = qobject_cast<const QPlainTextEdit*>(&widget))
        texts << pane->toPlainText();
    for (const QAction* action : widget.actions())
        texts << action->text() << action->toolTip();
    return texts;
}

/// "widget: character U+XXXX" for each character of the texts widget shows that its font has no glyph
/// for; an accelerator's '&' and white space are no glyphs.
QStringList missingGlyphs(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    QStringList missing;
    for (const QString& text : shownTexts(widget)) {
        for (const char32_t c : text.toUcs4()) {
            if (c == U'&' || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control)
                continue;
            if (!metrics.inFontUcs4(c))
                missing << QStringLiteral("%1: %2 U+%3")
                               .arg(widget.objectName(), QString::fromUcs4(&c, 1))
                               .arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        }
    }
    return missing;
}

} // namespace

class TestWindowFont : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void takesTheFirstFamilyTheSystemHas();
    // Before a font is registered: once one is, the session keeps it.
    void noUsableFontBesideTheProgram_data();
    void noUsableFontBesideTheProgram();
    void registersTheFontBesideTheProgram();
    void everyShownCharacterHasAGlyph();
};

// A system font of the list is taken as it is: nothing is registered, whatever the folder holds.
void TestWindowFont::takesTheFirstFamilyTheSystemHas() {
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    writeFontFile(folder, QByteArray("no font"));
    const QString system = QFontInfo(WindowFont()).family();
    QVERIFY2(WindowFontFamilies().contains(system), qPrintable(system));
    const QStringList before = WindowFont().families();
    QCOMPARE(PrepareWindowFont(NativeFilePath(folder.path()), {kNoSuchFamily, system}), system);
    QCOMPARE(WindowFont().families(), before);
}

// None of the families: the font beside the program is registered, the window's font asks for it, and
// it has the glyphs of the window's texts. Where folders can be nested past PATH_MAX, the program's
// folder is that deep, so that the font's path is longer than one call of the system takes.
void TestWindowFont::registersTheFontBesideTheProgram() {
    QVERIFY2(QFile::exists(bundledFont()), qPrintable(bundledFont()));
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QFile source(bundledFont());
    QVERIFY(source.open(QIODevice::ReadOnly));
#ifdef _WIN32
    writeFontFile(folder, source.readAll());
    const std::string programFolder = NativeFilePath(folder.path());
#else
    const std::string root = NativeFilePath(folder.path()) + "/";
    std::vector<std::string> names = FolderNamesForLength(root.size() - 1, 0, 4090);
    names.emplace_back("fonts");
    FolderChain chain(root, names);
    QVERIFY(chain.complete());
    QVERIFY(chain.write("ipag.ttf", source.readAll().toStdString()));
    const std::string programFolder =
        chain.path().substr(0, chain.path().size() - std::string("/fonts").size());
#endif

    const QString family = PrepareWindowFont(programFolder, {kNoSuchFamily});
    QVERIFY(!family.isEmpty());
    QVERIFY2(family.contains(QStringLiteral("IPA")), qPrintable(family));
    QVERIFY(WindowFont().families().contains(family));
    QFont font(family);
    font.setPixelSize(12);
    QCOMPARE(QFontInfo(font).family(), family);
    const QFontMetrics metrics(font);
    for (const char32_t c : QStringLiteral("キャラクター技指定方法１発目").toUcs4())
        QVERIFY(metrics.inFontUcs4(c));
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("技")),
             2 * metrics.horizontalAdvance(QStringLiteral("A")));
    // Asked again, the family registered is taken, not registered twice.
    const QStringList families = WindowFont().families();
    QCOMPARE(PrepareWindowFont(programFolder, {kNoSuchFamily}), family);
    QCOMPARE(WindowFont().families(), families);
}

void TestWindowFont::noUsableFontBesideTheProgram_data() {
    QTest::addColumn<bool>("fontsFolder");
    QTest::addColumn<QByteArray>("bytes"); // null: a folder in the font file's place
    QTest::newRow("no fonts folder") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray("");
    QTest::newRow("text, no font") << true << QByteArray("IPAGothic\r\n");
    QTest::newRow("a font's first bytes, cut") << true << QByteArray("\x00\x01\x00\x00\x00\x10\x01\x00", 8);
    QTest::newRow("a folder") << true << QByteArray();
}

// No font to register: no family, the window keeps its list, and nothing breaks.
void TestWindowFont::noUsableFontBesideTheProgram() {
    QFETCH(bool, fontsFolder);
    QFETCH(QByteArray, bytes);
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (fontsFolder)
        writeFontFile(folder, bytes);
    const QStringList before = WindowFont().families();
    QCOMPARE(PrepareWindowFont(NativeFilePath(folder.path()), {kNoSuchFamily}), QString());
    QCOMPARE(WindowFont().families(), before);
}

// Every character of every text of the window and its list rows, Japanese data included, has a glyph
// in the font the widget shows it in.
void TestWindowFont::everyShownCharacterHasAGlyph() {
    WindowFixture f(
        {Character{"kaede", "楓", {moveLine("弱Ｐ（しゃがみ）", "10"), moveLine("波動拳", "100")}},
         Character{"gonta", "権太", {moveLine("ｼﾞｬﾝﾌﾟ大Ｋ", "90")}}});
    TMainForm& window = f.openWithCharacter(0);
    QStringList missing;
    int widgets = 0;
    QList<QWidget*> shown = window.findChildren<QWidget*>();
    shown.push_back(&window);
    for (const QWidget* widget : shown) {
        missing << missingGlyphs(*widget);
        ++widgets;
    }
    QVERIFY(widgets > 20);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowFont)
#include "tst_windowfont.moc"
