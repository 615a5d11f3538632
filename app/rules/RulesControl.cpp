#include "app/rules/RulesControl.h"

#include "app/Commands.h"
#include "app/ErrorGuard.h"
#include "app/Glyphs.h"
#include "app/ShiftJisText.h"
#include "app/rules/RulesWindow.h"
#include "app/setup/SetupFile.h"

#include "data/ComboRules.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QToolButton>

using namespace zelkomo;

RulesControl::RulesControl(QWidget& window, QFrame& toolBar, const QRect& place)
    : QObject(&window), m_window(window) {
    m_toggle = CreateCommand(&window, "actRules", QStringLiteral("つながり表"),
                             {QKeySequence(Qt::CTRL | Qt::Key_L)});
    m_toggle->setCheckable(true);
    m_toggle->setIcon(GlyphIcon(QStringLiteral(":/glyphs/rules.png")));
    m_show = CreateCommand(&window, "actShowRules", QStringLiteral("つながり表を表示…"),
                           {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)});
    // The commands are the window's own, so their keys work wherever the focus is in it.
    window.addActions({m_toggle, m_show});

    auto* menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("mnuRules"));
    menu->addAction(m_show);
    m_button = new QToolButton(&toolBar);
    m_button->setObjectName(QStringLiteral("btnRules"));
    m_button->setGeometry(place);
    m_button->setAutoRaise(true);
    m_button->setDefaultAction(m_toggle);
    m_button->setMenu(menu);
    // A click turns the rules on or off; holding the button down opens its menu.
    m_button->setPopupMode(QToolButton::DelayedPopup);
    m_button->setAccessibleName(m_toggle->text());
    m_button->setIconSize(kGlyphSize);
    m_button->setFocusPolicy(Qt::NoFocus);

    m_rulesWindow = new RulesWindow(&window);
    connect(m_toggle, &QAction::toggled, this, [this] {
        showState();
        emit changed();
    });
    connect(m_show, &QAction::triggered, m_rulesWindow, &RulesWindow::showAndRaise);
    connect(m_rulesWindow, &RulesWindow::reloadRequested, this, &RulesControl::reload);
    showState();
    showInWindow();
}

RulesControl::~RulesControl() = default;

void RulesControl::load(const std::string& key, std::vector<std::string> moveNames) {
    m_key = key;
    m_moveNames = std::move(moveNames);
    read(false);
}

void RulesControl::reload() {
    if (!m_key.empty())
        read(true);
}

/// The file read into the rules; on when the file is there, unless keepToggle and the user had
/// turned it off.
void RulesControl::read(bool keepToggle) {
    const bool wasOff = m_rules && !m_toggle->isChecked();
    m_path = RulesFilePath(m_key);
    m_fileName = FromShiftJis(RulesFileName(m_key));
    m_present = RulesFileExists(m_key);
    m_rules.reset();
    m_check.reset();
    if (m_present) {
        // A file that cannot be read is told as an unreadable move table is; the search goes on
        // without rules.
        RunGuarded(&m_window, [this] {
            m_rules = std::make_shared<const ComboRules>(LoadComboRules(m_path, m_moveNames));
        });
    }
    if (m_rules) {
        auto check = std::make_shared<TableCheck>();
        check->file = m_fileName.toStdString();
        check->problems = m_rules->problems;
        m_check = std::move(check);
    }
    {
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(m_rules && !(keepToggle && wasOff));
    }
    showState();
    showInWindow();
    emit changed();
}

void RulesControl::setOn(bool on) {
    m_toggle->setChecked(on && m_rules);
}

std::shared_ptr<const ComboRules> RulesControl::inForce() const {
    return m_toggle->isChecked() ? m_rules : nullptr;
}

/// The toggle enabled only with rules to follow, its tooltip naming the file and what it holds.
void RulesControl::showState() {
    m_toggle->setEnabled(m_rules != nullptr);
    QString tip;
    if (m_key.empty())
        tip = QStringLiteral("つながり表: キャラクターを選ぶと、そのつながり表に従って検索します");
    else if (!m_present)
        tip = QStringLiteral("つながり表: %1 はありません").arg(m_fileName);
    else if (!m_rules)
        tip = QStringLiteral("つながり表: %1 を読み込めませんでした").arg(m_fileName);
    else
        tip = (m_toggle->isChecked() ? QStringLiteral("つながり表 %1（%2）に従って検索します")
                                     : QStringLiteral("つながり表 %1（%2）を使わずに検索します"))
                  .arg(m_fileName, RulesCountText(*m_rules));
    tip += QStringLiteral(" (%1)").arg(m_toggle->shortcut().toString(QKeySequence::NativeText));
    m_toggle->setToolTip(tip);
    m_button->setToolTip(tip);
    m_button->setAccessibleDescription(tip);
}

void RulesControl::showInWindow() {
    RulesWindow::Shown shown;
    if (!m_key.empty()) {
        shown.path = FilePathText(m_path);
        shown.fileName = m_fileName;
        shown.present = m_present;
        shown.rules = m_rules;
        shown.moveNames = m_moveNames;
    }
    m_rulesWindow->setRules(std::move(shown));
}
