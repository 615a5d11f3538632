#pragma once

#include "search/ComboFilter.h"
#include "search/ComboStore.h"

#include <QByteArray>
#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class CheckDropDown;

/// The filter above the ranking's table: the number of moves, a move of the run the combo must
/// contain, moves it must not contain, how often one move may come in it, and a text it must contain.
class RankingFilterBar : public QWidget {
    Q_OBJECT

public:
    explicit RankingFilterBar(QWidget* parent = nullptr);

    /// The moves of a run to choose from, in the order the run met them, after "指定なし"; none for
    /// no run. The moves chosen before stay chosen when the run has them.
    void setMoves(const zelkomo::ComboStore* store);
    zelkomo::LineFilter filter() const;

signals:
    /// The user changed a part of the filter.
    void changed();

private:
    void showExcluded();

    QComboBox* cmbRankMoves = nullptr;
    QComboBox* cmbRankMove = nullptr;
    CheckDropDown* cmbRankExclude = nullptr;
    QComboBox* cmbRankRepeats = nullptr;
    QLineEdit* edtRankText = nullptr;
    QByteArray m_chosenMove;           // its name's bytes; empty for any
    QList<QByteArray> m_excludedMoves; // their names' bytes
};
