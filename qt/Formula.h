#pragma once
// The Formula dialog: the three price formulas as text.
#include "qt/InfoDialog.h"

namespace Ui {
class TFormulafrm;
}

class TFormulafrm : public TInfoDialog {
    Q_OBJECT

public:
    explicit TFormulafrm(QWidget* parent = nullptr);
    ~TFormulafrm() override;

    // The dialog's own labels.
    const std::unique_ptr<Ui::TFormulafrm> ui;
};

extern TFormulafrm* Formulafrm;
