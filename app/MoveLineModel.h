#pragma once

#include "MoveLines.h"

#include <QAbstractListModel>

#include <memory>
#include <string>

/// A read-only list over the lines of one move table. The nine fixed-move lists share one model, so
/// a large table is held once, not nine times.
class MoveLineModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit MoveLineModel(QObject* parent = nullptr);

    /// Replaces every item with lines.
    virtual void setLines(std::shared_ptr<const MoveLines> lines);
    /// The bytes of row, as read from the file.
    const std::string& rawLine(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    std::shared_ptr<const MoveLines> m_lines;
};
