/*
 * Builds the Formula dialog's labels on a separate body widget that TInfoDialog adopts.
 */
#include "Formula.h"

#include "ui_Formula.h"

TFormulafrm* Formulafrm = nullptr;

TFormulafrm::TFormulafrm(QWidget* parent) : TInfoDialog(parent), ui(std::make_unique<Ui::TFormulafrm>())
{
    auto* body = new QWidget;
    ui->setupUi(body);
    adoptBody(body);
}

TFormulafrm::~TFormulafrm() = default;
