#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

/// Makes screen readers hear each control by its own name. Qt on Linux names a drop-down list by the
/// item it shows and labels it by its group frame, so the lists of the position rows would all sound
/// alike; ours keep the name set with setAccessibleName, the shown item being their value. A label
/// offers its text as text, which Qt on Linux gives only as the name of a label without a name of its
/// own. Installs once; call before the first drop-down list or label is built.
void InstallAccessibleControls();

/// Gives a plain widget the role it plays (Qt makes a top-level QWidget a mere client area and a
/// QFrame a border). Call right after creating it, before any other setting.
void SetAccessibleRole(QWidget* widget, QAccessible::Role role);

/// Has a screen reader hear the label as caption followed by the text it shows ("位置 3"), as the
/// shown text alone is a bare number. Call before the label is first given text: Qt makes a label's
/// accessible interface then and keeps it.
void SetAccessibleCaption(QLabel* label, const QString& caption);

/// Shows text in label and, when it changed, tells a screen reader, as a live region would: a
/// count that changes while the user works elsewhere is heard.
void SetAnnouncedText(QLabel* label, const QString& text);
