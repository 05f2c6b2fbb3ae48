#pragma once
// The About dialog: version, supported systems and the maker's contact lines.
#include "qt/InfoDialog.h"

namespace Ui {
class Taboutfrm;
}

class Taboutfrm : public TInfoDialog {
    Q_OBJECT

public:
    explicit Taboutfrm(QWidget* parent = nullptr);
    ~Taboutfrm() override;

    // The dialog's own labels.
    const std::unique_ptr<Ui::Taboutfrm> ui;
};

extern Taboutfrm* aboutfrm;
