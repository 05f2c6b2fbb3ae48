#include "about.h"

#include "ProductInfo.h"
#include "ui_about.h"

Taboutfrm* aboutfrm = nullptr;

// The version and the maker's contact values come from the build settings.
Taboutfrm::Taboutfrm(QWidget* parent) : TInfoDialog(parent), ui(std::make_unique<Ui::Taboutfrm>())
{
    auto* body = new QWidget;
    ui->setupUi(body);
    ui->Label2->setText(ui->Label2->text() + QStringLiteral(PRICECALC_VERSION));
    ui->Label5->setText(ui->Label5->text() + QStringLiteral(PRICECALC_CONTACT_EMAIL));
    ui->Label1->setText(ui->Label1->text() + QStringLiteral(PRICECALC_CONTACT_WEBSITE));
    adoptBody(body);
}

Taboutfrm::~Taboutfrm() = default;
