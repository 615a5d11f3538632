#pragma once

#include <QString>
#include <QWidget>

class QTextLayout;

/// Text laid out to the widget's width, broken between words and, where one word is wider than a
/// line, inside it. A QLabel breaks only between words, so a word of thousands of digits runs past
/// the edge of the screen.
class WrappedText : public QWidget {
    Q_OBJECT

public:
    explicit WrappedText(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Lays the text out in lines of width; returns the height they take.
    int layOut(QTextLayout& layout, int width) const;

    QString m_text;
};
