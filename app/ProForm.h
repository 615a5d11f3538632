#pragma once

#include "data/CorrectionSettings.h"
#include "search/Damage.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

/// The properties dialog: the correction rates other than the normal starter rate, and the
/// calculation method. It opens on the values it was given; OK takes the fields' values and the chosen
/// method as its values, which the caller applies; cancel and the close box leave them as they were
/// given. "既定値に戻す" fills the fields with the rates the settings file gave at start-up. Nothing is
/// written to a file.
///
/// A field takes a rate in the form 9.99. A value given that the form cannot show (negative, or above
/// 9.99) leaves its field empty, marked and with the value in its tooltip, and stays exactly as it is
/// unless the user types into that field.
class ProForm : public QDialog {
    Q_OBJECT

public:
    static constexpr int kFieldCount = 13;

    struct Values {
        zelkomo::CorrectionSettingsRec rates;
        zelkomo::CalcMethod method = zelkomo::CalcMethod::Truncate;
    };

    explicit ProForm(QWidget* parent = nullptr);

    /// Loads the rates in force and the method of the session into the dialog.
    void setValues(const zelkomo::CorrectionSettingsRec& rates, zelkomo::CalcMethod method);
    /// The rates the settings file gave at start-up, which "既定値に戻す" puts back.
    void setFileRates(const zelkomo::CorrectionSettingsRec& rates) { m_fileRates = rates; }
    /// The values of the last OK; until then, those given to setValues.
    Values values() const { return m_values; }
    /// OK: refuses, with a box, a typed field that is not complete; otherwise takes the values and
    /// closes.
    void accept() override;
    /// Shown, the field that has the focus comes up selected, so that what the user types replaces it.
    void setVisible(bool visible) override;

private:
    struct Field {
        QLineEdit* edit = nullptr;
        int32_t loaded = 0;  // the value given by setValues
        bool edited = false; // the user typed into the field since then
    };

    void createHitBox();
    void createAirHitBox();
    void createMethodBox();
    void createButtons();
    QLineEdit* createField(QWidget* parent, int field, QPoint place);

    void loadFields(const zelkomo::CorrectionSettingsRec& rates, zelkomo::CalcMethod method);
    /// "既定値に戻す": every field, the rate outside the dialog too, as the settings file gave it, and
    /// the method a session starts with; OK applies them.
    void restoreFileRates();
    void markHeld(int field, bool held);
    void fieldEdited(int field);
    /// Lets Tab reach only the checked method button.
    void tabToCheckedMethod();

    std::array<Field, kFieldCount> m_fields;
    Values m_values;
    zelkomo::CorrectionSettingsRec m_base; // what OK starts from: the rates given, or the file's
    zelkomo::CorrectionSettingsRec m_fileRates;
    QGroupBox* grpHit = nullptr;
    QGroupBox* grpAirHit = nullptr;
    QGroupBox* rgpMethod = nullptr;
    QRadioButton* rbtTruncate = nullptr;
    QRadioButton* rbtKeepFractions = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnDefaults = nullptr;
};
