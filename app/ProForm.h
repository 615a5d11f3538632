#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The properties dialog: the correction rates other than the normal starter rate, and the
/// calculation method, for the rest of the session. It opens on the values in force; OK makes the
/// fields' values and the chosen method those of every later search; cancel and the close box keep
/// everything as it was. Nothing is written to a file.
///
/// A field takes a rate in the form 9.99. A value in force that the form cannot show (negative, or
/// above 9.99) leaves its field empty, marked and with the value in its tooltip, and stays exactly as
/// it is unless the user types into that field.
class ProForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFieldCount = 13;

    explicit ProForm(QWidget* parent = nullptr);

    /// Showing the dialog loads the values in force into it.
    void setVisible(bool visible) override;
    /// OK: refuses, with a box, a typed field that is not complete; otherwise applies and closes.
    void accept() override;

private:
    struct Field {
        QLineEdit* edit = nullptr;
        int32_t loaded = 0;  // the value in force when the dialog opened
        bool edited = false; // the user typed into the field since then
    };

    void createHitBox();
    void createAirHitBox();
    void createMethodBox();
    void createButtons();
    QLineEdit* createField(QWidget* parent, int field, QPoint place);

    void loadSettings();
    void markHeld(int field, bool held);
    void fieldEdited(int field);

    std::array<Field, kFieldCount> m_fields;
    QGroupBox* grpHit = nullptr;
    QGroupBox* grpAirHit = nullptr;
    QGroupBox* rgpMethod = nullptr;
    QRadioButton* rbtTruncate = nullptr;
    QRadioButton* rbtKeepFractions = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};
