#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace zelkomo {
struct ComboRules;
}

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;

/// "つながり表": a character's combo rules as read from its file: the groups with their moves, what may
/// follow what, the moves that may start a combo and the limits, with the file's path, a button that
/// opens the file in the system's text editor and one that reads it again. A window of its own
/// beside the main window; it writes nothing.
class RulesWindow : public QWidget {
    Q_OBJECT

public:
    /// What the window shows: the file of a character and its rules.
    struct Shown {
        QString path;     ///< the file's path as the user's system names it; empty: no character
        QString fileName; ///< the file's name alone
        bool present = false;
        /// The rules as read; null when the file is not there or could not be read.
        std::shared_ptr<const zelkomo::ComboRules> rules;
        /// The trimmed move names of the character's table, in table order, to list moves that way.
        std::vector<std::string> moveNames;
    };

    explicit RulesWindow(QWidget* mainWindow);

    void setRules(Shown shown);
    /// Shows the window, or brings it to the front.
    void showAndRaise();

signals:
    /// The user asked for the file to be read again.
    void reloadRequested();

private:
    void createControls();
    void fillTree();
    void openInEditor();

    QWidget* m_mainWindow = nullptr;
    bool m_placed = false;
    Shown m_shown;
    QLabel* lblRulesFile = nullptr;
    QLabel* lblRulesSummary = nullptr;
    QTreeWidget* trvRules = nullptr;
    QPushButton* btnRulesEdit = nullptr;
    QPushButton* btnRulesReload = nullptr;
    QPushButton* btnRulesClose = nullptr;
    QAction* actRulesClose = nullptr;
};

/// "グループ 5、つながり 12、上限 3": how many of each the rules hold.
QString RulesCountText(const zelkomo::ComboRules& rules);
