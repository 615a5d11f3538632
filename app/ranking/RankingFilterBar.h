#pragma once

#include "search/ComboFilter.h"
#include "search/ComboStore.h"

#include <QByteArray>
#include <QWidget>

class QComboBox;
class QLineEdit;

/// The filter above the ranking's table: the number of moves, a move of the run the combo must
/// contain, and a text the combo must contain.
class RankingFilterBar : public QWidget {
    Q_OBJECT

public:
    explicit RankingFilterBar(QWidget* parent = nullptr);

    /// The moves of a run to choose from, in the order the run met them, after "指定なし"; none for
    /// no run. The move chosen before stays chosen when the run has it.
    void setMoves(const zelkomo::ComboStore* store);
    zelkomo::LineFilter filter() const;

signals:
    /// The user changed a part of the filter.
    void changed();

private:
    QComboBox* cmbRankMoves = nullptr;
    QComboBox* cmbRankMove = nullptr;
    QLineEdit* edtRankText = nullptr;
    QByteArray m_chosenMove; // its name's bytes; empty for any
};
