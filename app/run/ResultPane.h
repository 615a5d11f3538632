#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <algorithm>
#include <string_view>

/// The results pane. Lines are collected into a batch and added to the document by flush(), since
/// adding one line at a time is what makes a large search slow; a capacity bounds the lines it holds.
class ResultPane : public QPlainTextEdit {
    Q_OBJECT

public:
    /// A line costs about 330 bytes in the document, so a full pane stays near 340 MB.
    static constexpr int kDefaultCapacity = 1'000'000;
    /// A run ends with an empty line and its closing message.
    static constexpr int kClosingLineCount = 2;
    /// A document from this many lines on is freed off the user-interface thread.
    static constexpr int kLargeDocumentLines = 100'000;

    explicit ResultPane(QWidget* parent = nullptr);

    /// Lines the pane holds at most; never fewer than a header and the closing lines.
    void setCapacity(int lines) { m_capacity = std::max(lines, 1 + kClosingLineCount); }
    int capacity() const { return m_capacity; }

    /// Empties the pane and starts counting its lines from zero.
    void clearLines();
    /// Adds a line at the end, pending until the next flush.
    void appendLine(const QString& line);
    void appendShiftJisLine(std::string_view bytes);
    /// Lines added since the last clearLines(), pending ones included.
    int lineCount() const { return m_lineCount; }
    /// Lines waiting for the next flush.
    int pendingLines() const { return m_pendingLines; }
    /// Whether `lines` more lines fit and still leave room for `reserved` lines after them.
    bool hasRoomFor(int lines, int reserved) const { return m_lineCount + lines + reserved <= m_capacity; }
    /// Puts the pending lines into the document.
    void flush();

protected:
    /// A paste or drop that would take the pane past its capacity is cut to fit, with a notice.
    void insertFromMimeData(const QMimeData* source) override;
    /// Plain text only: Qt's own copy of a selection makes a formatted copy of the document first,
    /// which for a full pane takes seconds (and runs at every select-all where the system keeps a
    /// selection clipboard).
    QMimeData* createMimeDataFromSelection() const override;

private:
    int m_capacity = kDefaultCapacity;
    int m_lineCount = 0;
    QString m_pending;
    int m_pendingLines = 0;
};
