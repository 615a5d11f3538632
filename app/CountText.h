#pragma once

#include <QLocale>
#include <QString>

/// A count as the window shows every count, its digits in groups of three: "1,234,567".
inline QString GroupedCount(qulonglong count) {
    return QLocale(QLocale::English).toString(count);
}
