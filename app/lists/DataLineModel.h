#pragma once

#include "app/lists/DataLines.h"

#include "data/Failure.h"
#include "data/TableCheck.h"

#include <QAbstractListModel>

#include <memory>
#include <string_view>

/// A read-only list over the lines of one data file: a move table, which the nine fixed-move lists
/// share, so a large table is held once, not nine times; or the character list. An item shows its
/// line's ShownText (decoded when asked, so a list of a million lines costs no time to fill) and
/// gives the line's bytes as its Qt::UserRole data.
class DataLineModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit DataLineModel(QObject* parent = nullptr);

    /// Replaces every item with lines, none marked.
    virtual void setLines(std::shared_ptr<const DataLines> lines);
    /// Marks the lines check finds (null: none), which must be of the lines shown: each shows the
    /// warning glyph and gives its faults as its tooltip. While any line is marked, the others show a
    /// blank of the glyph's size, so that the columns of all lines stay in line.
    void setCheck(std::shared_ptr<const zelkomo::TableCheck> check);
    /// The problem of row, or nullptr when it reads fine or nothing was checked.
    const zelkomo::LineProblem* problemOf(int row) const;
    /// The bytes of row, as read from the file; valid while the model keeps its lines.
    std::string_view rawLine(int row) const;
    /// Where row is: the file's name and the row's line number; number 0 for no row or no name.
    zelkomo::LineSite siteOf(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// The items whose text begins with a text, as a keyboard search asks, found without making the
    /// text of every item, so that a key in a list of a million lines costs milliseconds; any other
    /// match as Qt's.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith |
                                                                Qt::MatchWrap)) const override;

protected:
    std::shared_ptr<const DataLines> m_lines;
    std::shared_ptr<const zelkomo::TableCheck> m_check;
};
