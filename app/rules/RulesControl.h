#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace zelkomo {
struct ComboRules;
struct TableCheck;
} // namespace zelkomo

class QAction;
class QFrame;
class QToolButton;
class QWidget;
class RulesWindow;

/// The combo rules of the character whose table the window holds: the tool-bar toggle "つながり表"
/// (checked when the character has a rules file, disabled when it has none; its tooltip names the
/// file and what it holds), the rules window, and the rules a search follows while the toggle is on.
class RulesControl : public QObject {
    Q_OBJECT

public:
    /// The toggle's button goes on toolBar at place; window is the main window, over which boxes show.
    RulesControl(QWidget& window, QFrame& toolBar, const QRect& place);
    ~RulesControl() override;

    /// The toggle and the command that shows the rules window, for menus and shortcuts.
    QAction* toggle() const { return m_toggle; }
    QAction* showCommand() const { return m_show; }
    QToolButton* button() const { return m_button; }
    RulesWindow* window() const { return m_rulesWindow; }

    /// Reads the rules file of key (Shift-JIS bytes) against the move names of its table, in table
    /// order; the toggle is on when the file is there. A file that cannot be read shows the error box,
    /// and the search goes on without rules.
    void load(const std::string& key, std::vector<std::string> moveNames);
    /// Reads the file of the character loaded last once more, keeping the toggle as the user set it.
    void reload();

    /// The rules a search follows now: null while the toggle is off or there are none.
    std::shared_ptr<const zelkomo::ComboRules> inForce() const;
    /// The lines of the rules file that are left out, and why; null without a file read.
    std::shared_ptr<const zelkomo::TableCheck> check() const { return m_check; }
    /// Whether the character loaded has a rules file that was read.
    bool available() const { return m_rules != nullptr; }
    /// The rules file's name of the character loaded, decoded; empty before one is loaded.
    QString fileName() const { return m_fileName; }
    /// Turns the rules on or off, as a click on the toggle does; on only while they are available.
    void setOn(bool on);

signals:
    /// The rules in force changed: the toggle was turned, or the file read again.
    void changed();

private:
    void read(bool keepToggle);
    void showState();
    /// The rules window showing the file as read.
    void showInWindow();

    QWidget& m_window;
    QAction* m_toggle = nullptr;
    QAction* m_show = nullptr;
    QToolButton* m_button = nullptr;
    RulesWindow* m_rulesWindow = nullptr;
    std::string m_key;
    std::vector<std::string> m_moveNames;
    std::string m_path;
    QString m_fileName;
    bool m_present = false;
    std::shared_ptr<const zelkomo::ComboRules> m_rules;
    std::shared_ptr<const zelkomo::TableCheck> m_check;
};
