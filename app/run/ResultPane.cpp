#include "app/run/ResultPane.h"

#include "app/MessageBox.h"
#include "app/ShiftJisText.h"

#include "app/run/BackgroundRelease.h"

#include <QLocale>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The characters the document starts a new line at when text is inserted; CR LF counts once.
constexpr char16_t kBeginningOfFrame = 0xFDD0;
constexpr char16_t kEndOfFrame = 0xFDD1;

bool isBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == kBeginningOfFrame ||
           c == kEndOfFrame;
}

/// Where text must end to hold at most `breaks` line breaks: the offset of the first break past
/// them, or -1 when the text holds no more.
qsizetype cutAfterBreaks(QStringView text, qsizetype breaks) {
    qsizetype seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreak(text[i]))
            continue;
        if (seen == breaks)
            return i;
        ++seen;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return -1;
}

/// The document's text the way Qt's copy gives it: line and paragraph ends as "\n", no-break
/// spaces as plain spaces.
QString plainCopy(QString text) {
    for (QChar& c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == kBeginningOfFrame ||
            c == kEndOfFrame)
            c = u'\n';
        else if (c == QChar::Nbsp)
            c = u' ';
    }
    return text;
}

} // namespace

ResultPane::ResultPane(QWidget* parent) : QPlainTextEdit(parent) {
    // Each line stays one row, scrolled to sideways when long: a wrap may fall between any two Japanese
    // characters, so it would break inside move names.
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // An undo history of every appended line would cost more than the lines themselves.
    setUndoRedoEnabled(false);
}

void ResultPane::clearLines() {
    m_pending.clear();
    m_pendingLines = 0;
    m_lineCount = 0;
    if (document()->blockCount() < kLargeDocumentLines) {
        clear();
        return;
    }
    // Freeing a document of many lines holds the window up for a tenth of a second or more: an empty
    // document takes its place and the old one is freed on a thread of its own.
    QTextDocument* old = document();
    auto* fresh = new QTextDocument(this);
    fresh->setDocumentLayout(new QPlainTextDocumentLayout(fresh));
    fresh->setDefaultFont(old->defaultFont());
    fresh->setDefaultTextOption(old->defaultTextOption());
    fresh->setDocumentMargin(old->documentMargin());
    fresh->setUndoRedoEnabled(false);
    old->setParent(nullptr); // so that the editor does not delete it itself
    setDocument(fresh);
    DeleteInBackground(old);
}

void ResultPane::appendLine(const QString& line) {
    ++m_lineCount;
    if (m_pendingLines > 0)
        m_pending += QLatin1Char('\n');
    m_pending += line;
    ++m_pendingLines;
}

void ResultPane::appendShiftJisLine(std::string_view bytes) {
    appendLine(FromShiftJis(bytes));
}

void ResultPane::flush() {
    if (m_pendingLines == 0)
        return;
    appendPlainText(m_pending);
    m_pending.resize(0); // keeps the buffer for the next batch
    m_pendingLines = 0;
}

void ResultPane::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText() || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    const QTextCursor cursor = textCursor();
    const QTextDocument* doc = document();
    // The lines the pane keeps: those outside the selection, which the text replaces.
    const int replaced = doc->findBlock(cursor.selectionEnd()).blockNumber() -
                         doc->findBlock(cursor.selectionStart()).blockNumber();
    const qsizetype room = std::max(0, m_capacity - (doc->blockCount() - replaced));
    const qsizetype cut = cutAfterBreaks(text, room);
    if (cut < 0) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData fitted;
    fitted.setText(text.left(cut));
    QPlainTextEdit::insertFromMimeData(&fitted);
    ShowMessageBox(
        this, MessageBoxKind::Plain,
        QStringLiteral("結果欄は %1 行までのため、貼り付けた文字列はその行数に収まるところまでにしました")
            .arg(QLocale(QLocale::English).toString(m_capacity)));
}

QMimeData* ResultPane::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    // A document position is an offset into the raw text, which the document copies in one pass;
    // selectedText() takes the fragments one at a time and is several times slower on a full pane.
    constexpr int kLargeSelection = 1 << 16;
    const QString selected =
        length > kLargeSelection ? document()->toRawText().mid(start, length) : cursor.selectedText();
    auto* data = new QMimeData;
    data->setText(plainCopy(selected));
    return data;
}
