// The properties dialog: its button, opening on the rates in force, OK and the ways of not applying,
// the values its fields cannot show, the form of an entry, and the searches after OK.
#include "WindowFixture.h"

#include "app/ProForm.h"

#include "data/Unitini.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>

using namespace guitest;

namespace {

/// A rate field and the place of its setting in Rates.
struct FieldRow {
    const char* name;
    int rate; // index into Rates
};
const FieldRow kFields[] = {
    {"edtCounter", 1}, {"edtKouka", 2}, {"edtHalf", 3},  {"edtBound", 4}, {"edtWallHit", 5},
    {"edtHit1", 6},    {"edtHit2", 7},  {"edtHit3", 8},  {"edtHit4", 9},  {"edtHit5", 10},
    {"edtHit6", 11},   {"edtHit7", 12}, {"edtHit8", 13},
};

using Keys = QList<QPair<QString, QString>>; // field, what the user types into it

/// The window over a character whose table holds A (20), B (10) and C (12), and the settings file
/// as the test gives it; boxes are caught from the start.
struct Fixture : WindowFixture {
    ModalBoxCatcher catcher;

    explicit Fixture(const QByteArray& ini = QByteArray())
        : WindowFixture({{"kaede",
                          "楓",
                          {moveLine("足払い", "20"), moveLine("掌底", "10"), moveLine("回し蹴り", "12")}}},
                        ini) {
        open();
    }
    ProForm* form() const { return get<ProForm>("ProForm"); }

    /// Opens the dialog with its button and runs action on it; a dialog the action leaves open is
    /// cancelled, so that a failed check cannot leave the test waiting.
    void withDialog(const std::function<void(ProForm&)>& action) {
        bool ran = false;
        catcher.onNextDialog([&](QDialog& dialog) {
            ran = true;
            if (auto* properties = qobject_cast<ProForm*>(&dialog))
                action(*properties);
            if (dialog.isVisible())
                dialog.reject();
        });
        QTest::mouseClick(button("btnProperty"), Qt::LeftButton);
        QVERIFY(ran);
    }
};

QLineEdit* field(const ProForm& form, const QString& name) {
    return child<QLineEdit>(form, qPrintable(name));
}

/// Types keys into a field the way a user replaces its contents.
void type(const ProForm& form, const QString& name, const QString& keys) {
    QLineEdit* edit = field(form, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

void typeAll(const ProForm& form, const Keys& keys) {
    for (const auto& [name, typed] : keys)
        type(form, name, typed);
}

void pressOk(const ProForm& form) {
    QTest::mouseClick(child<QPushButton>(form, "btnOK"), Qt::LeftButton);
}

QStringList fieldTexts(const ProForm& form) {
    QStringList texts;
    for (const FieldRow& row : kFields)
        texts << field(form, QString::fromLatin1(row.name))->displayText();
    return texts;
}

const QStringList kDefaultTexts{QStringLiteral("1.50"), QStringLiteral("1.25"), QStringLiteral("0.50"),
                                QStringLiteral("0.50"), QStringLiteral("0.80"), QStringLiteral("0.80"),
                                QStringLiteral("0.80"), QStringLiteral("0.64"), QStringLiteral("0.51"),
                                QStringLiteral("0.40"), QStringLiteral("0.32"), QStringLiteral("0.26"),
                                QStringLiteral("0.20")};

} // namespace

class TestProperties : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplication(); }
    void buttonAndDialog();
    void shortcut();
    void eachField_data();
    void eachField();
    void notApplied_data();
    void notApplied();
    void method();
    void tabEntersTheMethodsOnTheCheckedOne_data();
    void tabEntersTheMethodsOnTheCheckedOne();
    void valuesTheFormCannotShow();
    void entryForm_data();
    void entryForm();
    void searchAfterOk_data();
    void searchAfterOk();
    void disabledDuringRun();
    void restoresTheFileValues();
    void typedOverTheFieldAsItOpens_data();
    void typedOverTheFieldAsItOpens();
};

void TestProperties::buttonAndDialog() {
    Fixture f;
    QToolButton* button = f.button("btnProperty");
    QCOMPARE(button->parentWidget(), f.get<QWidget>("Panel1"));
    QCOMPARE(button->geometry(), QRect(194, 2, 23, 25));
    QVERIFY(button->geometry().left() > f.button("btnCancel")->geometry().right());
    QVERIFY(button->geometry().right() < f.get<QLabel>("lblInfo1")->x());
    QCOMPARE(button->toolTip(), QStringLiteral("プロパティ (Ctrl+,)"));
    QCOMPARE(button->accessibleName(), QStringLiteral("プロパティ"));
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QVERIFY(button->autoRaise());
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->isEnabled());

    // Created hidden at start-up.
    ProForm* form = f.form();
    QVERIFY(form);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("プロパティ"));
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->font(), f.window().font());
    // Digits and the point take one width, so the fields' figures line up.
    const QFontMetrics metrics(field(*form, QStringLiteral("edtHit1"))->font());
    for (QChar c : QStringLiteral("123456789."))
        QCOMPARE(metrics.horizontalAdvance(c), metrics.horizontalAdvance(QLatin1Char('0')));

    QStringList names;
    for (const FieldRow& row : kFields) {
        QLineEdit* edit = field(*form, QString::fromLatin1(row.name));
        QVERIFY2(!edit->accessibleName().isEmpty(), row.name);
        names << edit->accessibleName();
    }
    names.removeDuplicates();
    QCOMPARE(names.size(), int(std::size(kFields)));
    QCOMPARE(field(*form, QStringLiteral("edtKouka"))->accessibleName(), QStringLiteral("硬化カウンター"));
    QCOMPARE(field(*form, QStringLiteral("edtHit3"))->accessibleName(),
             QStringLiteral("空中コンボ補正 ３発目"));
    QCOMPARE(child<QRadioButton>(*form, "rbtTruncate")->text(), QStringLiteral("端数切捨て"));
    QCOMPARE(child<QRadioButton>(*form, "rbtKeepFractions")->text(), QStringLiteral("端数も保持"));
    QCOMPARE(child<QPushButton>(*form, "btnCancel")->text(), QStringLiteral("キャンセル"));

    // Every label and field lies inside its frame, and the frames inside the dialog.
    for (QWidget* widget : form->findChildren<QWidget*>()) {
        QWidget* parent = widget->parentWidget();
        QVERIFY2(parent->rect().contains(widget->geometry()), qPrintable(widget->objectName()));
    }

    bool shown = false;
    f.withDialog([&](ProForm& dialog) {
        shown = dialog.isVisible() && dialog.isModal();
        QCOMPARE(fieldTexts(dialog), kDefaultTexts);
        QVERIFY(child<QRadioButton>(dialog, "rbtTruncate")->isChecked());
        for (const FieldRow& row : kFields)
            QCOMPARE(field(dialog, QString::fromLatin1(row.name))->toolTip(), QString());
    });
    QVERIFY(shown);
    QVERIFY(!form->isVisible());
    QCOMPARE(f.catcher.boxes().size(), 0);
}

void TestProperties::shortcut() {
    Fixture f;
    f.activate();
    int opened = 0;
    f.catcher.onNextDialog([&](QDialog& dialog) {
        opened += qobject_cast<ProForm*>(&dialog) ? 1 : 0;
        dialog.reject();
    });
    // The shortcut presses the button the way a click does, after a short press animation.
    QTest::keyClick(&f.window(), Qt::Key_Comma, Qt::ControlModifier);
    QTRY_COMPARE(opened, 1);
}

void TestProperties::eachField_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    const struct {
        const char* keys;
        int value;
        const char* text;
    } entries[] = {
        {"175", 175, "1.75"},  {"9.99", 999, "9.99"}, {"0.00", 0, "0.00"}, {"005", 5, "0.05"},
        {"1.10", 110, "1.10"}, {"100", 100, "1.00"},  {"050", 50, "0.50"}, {"0.70", 70, "0.70"},
        {"3.21", 321, "3.21"}, {"1.00", 100, "1.00"}, {"045", 45, "0.45"}, {"0.01", 1, "0.01"},
        {"250", 250, "2.50"},
    };
    static_assert(std::size(entries) == std::size(kFields));
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        QTest::newRow(kFields[i].name)
            << QString::fromLatin1(kFields[i].name) << kFields[i].rate << QString::fromLatin1(entries[i].keys)
            << entries[i].value << QString::fromLatin1(entries[i].text);
    }
}

void TestProperties::eachField() {
    QFETCH(QString, name);
    QFETCH(int, rate);
    QFETCH(QString, keys);
    QFETCH(int, value);
    QFETCH(QString, text);
    Fixture f;
    QCOMPARE(currentRates(), kDefaultRates);

    f.withDialog([&](ProForm& dialog) {
        type(dialog, name, keys);
        QCOMPARE(field(dialog, name)->displayText(), text);
        QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
    });
    QCOMPARE(currentRates(), kDefaultRates);

    f.withDialog([&](ProForm& dialog) {
        QCOMPARE(fieldTexts(dialog), kDefaultTexts);
        type(dialog, name, keys);
        pressOk(dialog);
        QVERIFY(!dialog.isVisible());
    });
    Rates expected = kDefaultRates;
    expected[rate] = value;
    QCOMPARE(currentRates(), expected);

    // The next opening shows the value of the last OK, and the method as it was.
    f.withDialog([&](ProForm& dialog) {
        QCOMPARE(field(dialog, name)->displayText(), text);
        QVERIFY(child<QRadioButton>(dialog, "rbtTruncate")->isChecked());
    });
    QCOMPARE(f.catcher.boxes().size(), 0);
}

void TestProperties::notApplied_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << QStringLiteral("cancel");
    QTest::newRow("close box") << QStringLiteral("close");
    QTest::newRow("Escape") << QStringLiteral("escape");
}

void TestProperties::notApplied() {
    QFETCH(QString, how);
    Fixture f;
    f.withDialog([&](ProForm& dialog) {
        typeAll(dialog, {{QStringLiteral("edtCounter"), QStringLiteral("300")},
                         {QStringLiteral("edtHit1"), QStringLiteral("111")},
                         {QStringLiteral("edtHit8"), QStringLiteral("1")}}); // left incomplete
        child<QRadioButton>(dialog, "rbtKeepFractions")->click();
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        else if (how == QLatin1String("close"))
            dialog.close();
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    });
    QCOMPARE(currentRates(), kDefaultRates);
    f.withDialog([&](ProForm& dialog) {
        QCOMPARE(fieldTexts(dialog), kDefaultTexts);
        QVERIFY(child<QRadioButton>(dialog, "rbtTruncate")->isChecked());
    });
    QCOMPARE(f.catcher.boxes().size(), 0);
}

void TestProperties::method() {
    Fixture f;
    f.withDialog([&](ProForm& dialog) {
        child<QRadioButton>(dialog, "rbtKeepFractions")->click();
        pressOk(dialog);
    });
    QCOMPARE(currentRates(), kDefaultRates);
    f.withDialog([&](ProForm& dialog) {
        QVERIFY(child<QRadioButton>(dialog, "rbtKeepFractions")->isChecked());
        child<QRadioButton>(dialog, "rbtTruncate")->click();
        pressOk(dialog);
    });
    f.withDialog([&](ProForm& dialog) { QVERIFY(child<QRadioButton>(dialog, "rbtTruncate")->isChecked()); });
}

void TestProperties::tabEntersTheMethodsOnTheCheckedOne_data() {
    QTest::addColumn<bool>("keepFractions"); // the method in force as the dialog opens
    QTest::addColumn<bool>("restore");       // the other button had the focus, then 既定値に戻す
    QTest::newRow("truncate") << false << false;
    QTest::newRow("keep fractions") << true << false;
    QTest::newRow("keep fractions, then the file's values") << true << true;
}

void TestProperties::tabEntersTheMethodsOnTheCheckedOne() {
    QFETCH(bool, keepFractions);
    QFETCH(bool, restore);
    Fixture f;
    if (keepFractions) {
        f.withDialog([&](ProForm& dialog) {
            child<QRadioButton>(dialog, "rbtKeepFractions")->click();
            pressOk(dialog);
        });
    }
    f.withDialog([&](ProForm& dialog) {
        auto* truncate = child<QRadioButton>(dialog, "rbtTruncate");
        auto* keep = child<QRadioButton>(dialog, "rbtKeepFractions");
        QRadioButton* checked = keepFractions ? keep : truncate;
        QVERIFY(checked->isChecked());
        if (restore) {
            keep->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(child<QPushButton>(dialog, "btnDefaults"), Qt::LeftButton);
            checked = truncate;
            QVERIFY(checked->isChecked());
        }
        // From the last rate forwards, and from OK backwards.
        field(dialog, QStringLiteral("edtHit8"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), checked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QPushButton>(dialog, "btnOK"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), checked);
        // Space on it keeps the method.
        QTest::keyClick(checked, Qt::Key_Space);
        QVERIFY(checked->isChecked());
        dialog.reject();
    });
}

// 12.50 reads as 1250 and 1000 as 1000; a negative rate cannot come from the file, whose signs the
// reader drops, but the dialog keeps one all the same. 9.99 and 0.00 are the edges the form shows.
void TestProperties::valuesTheFormCannotShow() {
    Fixture f("[hit]\r\ncounter=12.50\r\nbound=0.00\r\n[airhit]\r\nhit7=9.99\r\nhit8=1000\r\n");
    zelkomo::CorrectionSettings.Half = -50;
    Rates expected{100, 1250, 125, -50, 0, 80, 80, 80, 64, 51, 40, 32, 999, 1000};
    QCOMPARE(currentRates(), expected);
    const QColor usual = field(*f.form(), QStringLiteral("edtKouka"))->palette().color(QPalette::Base);

    f.withDialog([&](ProForm& dialog) {
        const struct {
            const char* name;
            const char* tip;
        } held[] = {{"edtCounter", "現在の値: 12.50"},
                    {"edtHalf", "現在の値: -0.50"},
                    {"edtHit8", "現在の値: 10.00"}};
        for (const auto& h : held) {
            QLineEdit* edit = field(dialog, QString::fromLatin1(h.name));
            QCOMPARE(edit->displayText(), QStringLiteral("_.__"));
            QCOMPARE(edit->toolTip(), QString::fromUtf8(h.tip));
            QCOMPARE(edit->accessibleDescription(), QString::fromUtf8(h.tip));
            QVERIFY(edit->palette().color(QPalette::Base) != usual);
        }
        QCOMPARE(field(dialog, QStringLiteral("edtBound"))->displayText(), QStringLiteral("0.00"));
        QCOMPARE(field(dialog, QStringLiteral("edtHit7"))->displayText(), QStringLiteral("9.99"));
        QCOMPARE(field(dialog, QStringLiteral("edtHit7"))->toolTip(), QString());
        type(dialog, QStringLiteral("edtKouka"), QStringLiteral("130"));
        pressOk(dialog);
    });
    expected[2] = 130;
    QCOMPARE(currentRates(), expected);

    // Typing into a held field replaces its value, and the field is no longer marked.
    f.withDialog([&](ProForm& dialog) {
        QLineEdit* counter = field(dialog, QStringLiteral("edtCounter"));
        QCOMPARE(counter->toolTip(), QStringLiteral("現在の値: 12.50"));
        type(dialog, QStringLiteral("edtCounter"), QStringLiteral("200"));
        QCOMPARE(counter->toolTip(), QString());
        QCOMPARE(counter->palette().color(QPalette::Base), usual);
        pressOk(dialog);
    });
    expected[1] = 200;
    QCOMPARE(currentRates(), expected);
    f.withDialog([&](ProForm& dialog) {
        QCOMPARE(field(dialog, QStringLiteral("edtCounter"))->displayText(), QStringLiteral("2.00"));
        QCOMPARE(field(dialog, QStringLiteral("edtHit8"))->toolTip(), QStringLiteral("現在の値: 10.00"));
    });
    QCOMPARE(f.catcher.boxes().size(), 0);
}

void TestProperties::entryForm_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value"); // -1: the entry is refused
    QTest::addColumn<int>("key");   // pressed in the field instead of a click on OK; 0: the click

    struct Entry {
        const char* name;
        QString keys;
        QString shown;
        int value;
    };
    const Entry entries[] = {
        {"letters", QStringLiteral("abc"), QStringLiteral("_.__"), -1},
        {"one digit", QStringLiteral("1"), QStringLiteral("1.__"), -1},
        {"one decimal", QStringLiteral("1.5"), QStringLiteral("1.5_"), -1},
        {"decimals alone", QStringLiteral(".5"), QStringLiteral("_.5_"), -1},
        {"sign", QStringLiteral("-1.00"), QStringLiteral("1.00"), 100},
        {"two whole digits", QStringLiteral("12.34"), QStringLiteral("1.23"), 123},
        {"three decimals", QStringLiteral("9.999"), QStringLiteral("9.99"), 999},
        {"comma", QStringLiteral("1,25"), QStringLiteral("1.25"), 125},
        // Full-width digits, as an input method commits them, count like the others.
        {"full-width digits", QStringLiteral("１２５"), QStringLiteral("１.２５"), 125},
    };
    for (const Entry& entry : entries) {
        QTest::addRow("%s, OK", entry.name) << entry.keys << entry.shown << entry.value << 0;
        QTest::addRow("%s, Return", entry.name)
            << entry.keys << entry.shown << entry.value << int(Qt::Key_Return);
        QTest::addRow("%s, keypad Enter", entry.name)
            << entry.keys << entry.shown << entry.value << int(Qt::Key_Enter);
    }
}

void TestProperties::entryForm() {
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QFETCH(int, key);
    Fixture f;
    bool stayedOpen = false;
    f.withDialog([&](ProForm& dialog) {
        QLineEdit* edit = field(dialog, QStringLiteral("edtHit2"));
        edit->setFocus();
        edit->selectAll();
        for (QChar c : keys) {
            // Key events carry the text, so that characters outside Latin-1 arrive as typed.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        QCOMPARE(edit->displayText(), shown);
        if (key == Qt::Key_Enter)
            QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
        else if (key == Qt::Key_Return)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            pressOk(dialog);
        stayedOpen = dialog.isVisible();
        if (stayedOpen)
            QCOMPARE(dialog.focusWidget(), edit);
    });
    Rates expected = kDefaultRates;
    if (value < 0) {
        QVERIFY(stayedOpen);
        expectOneBox(f.catcher,
                     QStringLiteral("「空中コンボ補正 ２発目」は 9.99 の形（例: 1.25）で入力してください"),
                     QMessageBox::NoIcon);
    } else {
        QVERIFY(!stayedOpen);
        QCOMPARE(f.catcher.boxes().size(), 0);
        expected[7] = value;
    }
    QCOMPARE(currentRates(), expected);
}

void TestProperties::searchAfterOk_data() {
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("hitState");
    QTest::addColumn<QStringList>("combos"); // totals of A, A B, A B B, A B C, A C, A C B, A C C
    QTest::addColumn<bool>("keepFractions");

    const QStringList example{"20", "28", "36", "37", "29", "37", "38"};
    QTest::newRow("opened, nothing changed") << Keys{} << true << 0 << example << false;
    QTest::newRow("edited, cancelled") << Keys{{"edtHit1", "100"}} << false << 0 << example << false;
    // Rates no computation uses.
    QTest::newRow("half, bound, wall hit")
        << Keys{{"edtHalf", "900"}, {"edtBound", "900"}, {"edtWallHit", "900"}} << true << 0 << example
        << false;
    // B adds 10 then 5, C 12 then 6.
    QTest::newRow("air rates") << Keys{{"edtHit1", "100"}, {"edtHit2", "050"}} << true << 0
                               << QStringList{"20", "30", "35", "36", "32", "37", "38"} << false;
    // A adds 40; B 8, C 9 (9.6) as before.
    QTest::newRow("counter") << Keys{{"edtCounter", "200"}} << true << 1
                             << QStringList{"40", "48", "56", "57", "49", "57", "58"} << false;
    // A adds 35; C at 0.05 adds 0 (0.6), B 0 (0.5).
    QTest::newRow("hardened counter, small air rate")
        << Keys{{"edtKouka", "175"}, {"edtHit2", "005"}} << true << 2
        << QStringList{"35", "43", "43", "43", "44", "44", "44"} << false;
    // Every hit keeps its fraction: C at 0.80 adds 9.60, and the totals show two decimals.
    QTest::newRow("fractions kept") << Keys{} << true << 0 << QStringList{"20.00", "28.00", "36.00", "37.60",
                                                                          "29.60", "37.60", "39.20"}
                                    << true;
    QTest::newRow("fractions kept, counter")
        << Keys{{"edtCounter", "200"}} << true << 1
        << QStringList{"40.00", "48.00", "56.00", "57.60", "49.60", "57.60", "59.20"} << true;
    QTest::newRow("fractions chosen, cancelled")
        << Keys{} << false << 0 << QStringList{"20", "28", "36", "37", "29", "37", "38"} << true;
}

void TestProperties::searchAfterOk() {
    QFETCH(Keys, keys);
    QFETCH(bool, ok);
    QFETCH(int, hitState);
    QFETCH(QStringList, combos);
    QFETCH(bool, keepFractions);
    Fixture f;
    f.withDialog([&](ProForm& dialog) {
        typeAll(dialog, keys);
        if (keepFractions)
            child<QRadioButton>(dialog, "rbtKeepFractions")->click();
        if (ok)
            pressOk(dialog);
    });
    choose(f.get<QComboBox>("cmbChr"), 0);
    for (std::size_t p = 0; p < 3; ++p)
        choose(f.window().SelBoxes[p], p == 0 ? 1 : 2);
    choose(f.window().MoveBoxes[0], 0);
    choose(f.get<QComboBox>("cmbHit1"), hitState);
    check(f.get<QListView>("clbWaza"), 1);
    check(f.get<QListView>("clbWaza"), 2);
    QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);

    const QStringList names{
        "足払い",          "足払い 掌底",          "足払い 掌底 掌底",        "足払い 掌底 回し蹴り",
        "足払い 回し蹴り", "足払い 回し蹴り 掌底", "足払い 回し蹴り 回し蹴り"};
    QStringList lines{QStringLiteral("検索する技数:2")};
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << QStringLiteral(" %1  = %2").arg(names[i], combos[i]);
    lines << QString() << QStringLiteral("終了");
    QCOMPARE(f.paneLines(), lines);
    QCOMPARE(f.catcher.boxes().size(), 0);
}

// While a search runs, neither the button nor the shortcut opens the dialog; afterwards both do.
void TestProperties::disabledDuringRun() {
    Fixture f;
    f.activate();
    choose(f.get<QComboBox>("cmbChr"), 0);
    for (std::size_t p = 0; p < 4; ++p)
        choose(f.window().SelBoxes[p], 2);
    for (int row = 0; row < 3; ++row)
        check(f.get<QListView>("clbWaza"), row);

    bool reported = false;
    bool enabledDuringRun = true;
    int opened = 0;
    f.catcher.onNextDialog([&](QDialog& dialog) {
        ++opened;
        dialog.reject();
    });
    atFirstProgressReport([&] {
        reported = true;
        enabledDuringRun = f.button("btnProperty")->isEnabled();
        QTest::mouseClick(f.button("btnProperty"), Qt::LeftButton);
        QTest::keyClick(&f.window(), Qt::Key_Comma, Qt::ControlModifier);
    });
    QTest::mouseClick(f.button("btnExec"), Qt::LeftButton);
    QVERIFY(reported);
    QVERIFY(!enabledDuringRun);
    QCOMPARE(f.paneLines().last(), QStringLiteral("終了"));
    QTest::qWait(200); // longer than the press animation of a shortcut and the catcher's polling
    QCOMPARE(opened, 0);

    QVERIFY(f.button("btnProperty")->isEnabled());
    // The shortcut presses the button the way a click does, after a short press animation.
    QTest::keyClick(&f.window(), Qt::Key_Comma, Qt::ControlModifier);
    QTRY_COMPARE(opened, 1);
}

// "既定値に戻す" puts back what the settings file gave at start-up, the rate outside the dialog and a
// value the form cannot show included, and the method a session starts with; OK applies them, cancel
// keeps what was in force.
void TestProperties::restoresTheFileValues() {
    Fixture f("[hit]\r\ncounter=2.00\r\nhalf=12.50\r\n");
    Rates fromFile = kDefaultRates;
    fromFile[1] = 200;
    fromFile[3] = 1250;
    QCOMPARE(currentRates(), fromFile);
    f.withDialog([&](ProForm& dialog) {
        typeAll(dialog, {{QStringLiteral("edtCounter"), QStringLiteral("3.00")},
                         {QStringLiteral("edtHalf"), QStringLiteral("0.40")},
                         {QStringLiteral("edtHit1"), QStringLiteral("0.10")}});
        child<QRadioButton>(dialog, "rbtKeepFractions")->click();
        pressOk(dialog);
    });
    zelkomo::CorrectionSettings.Normal = 90; // as a set-up may give it
    Rates changed = fromFile;
    changed[0] = 90;
    changed[1] = 300;
    changed[3] = 40;
    changed[6] = 10;
    QCOMPARE(currentRates(), changed);

    for (const bool ok : {false, true}) {
        f.withDialog([&](ProForm& dialog) {
            QTest::mouseClick(child<QPushButton>(dialog, "btnDefaults"), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(field(dialog, QStringLiteral("edtCounter"))->displayText(), QStringLiteral("2.00"));
            QCOMPARE(field(dialog, QStringLiteral("edtHit1"))->displayText(), QStringLiteral("0.80"));
            // 12.50 does not fit the form: the field is empty and tells the value.
            QCOMPARE(field(dialog, QStringLiteral("edtHalf"))->displayText(), QStringLiteral("_.__"));
            QCOMPARE(field(dialog, QStringLiteral("edtHalf"))->toolTip(), QStringLiteral("現在の値: 12.50"));
            QVERIFY(child<QRadioButton>(dialog, "rbtTruncate")->isChecked());
            if (ok)
                pressOk(dialog);
        });
        QCOMPARE(currentRates(), ok ? fromFile : changed);
    }
    QCOMPARE(f.catcher.boxes().size(), 0);
    f.withDialog([&](ProForm& dialog) { QVERIFY(child<QRadioButton>(dialog, "rbtTruncate")->isChecked()); });
}

void TestProperties::typedOverTheFieldAsItOpens_data() {
    QTest::addColumn<bool>("enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("OK") << false;
}

// The dialog opens with its first field selected: what the user types replaces it, and an entry left
// incomplete is refused alike by Enter and by OK, instead of ".5" writing over "1.50" in place.
void TestProperties::typedOverTheFieldAsItOpens() {
    QFETCH(bool, enter);
    Fixture f;
    bool stayedOpen = false;
    f.withDialog([&](ProForm& dialog) {
        QWidget* typedInto = dialog.focusWidget();
        QCOMPARE(typedInto, field(dialog, QStringLiteral("edtCounter")));
        QTest::keyClicks(typedInto, QStringLiteral(".5"));
        QCOMPARE(field(dialog, QStringLiteral("edtCounter"))->displayText(), QStringLiteral("_.5_"));
        if (enter)
            QTest::keyClick(typedInto, Qt::Key_Return);
        else
            pressOk(dialog);
        stayedOpen = dialog.isVisible();
    });
    QVERIFY(stayedOpen);
    expectOneBox(f.catcher, QStringLiteral("「カウンター」は 9.99 の形（例: 1.25）で入力してください"),
                 QMessageBox::NoIcon);
    QCOMPARE(currentRates(), kDefaultRates);
}

QTEST_MAIN(TestProperties)

#include "tst_properties.moc"
