#include "about.h"

#include "ui_about.h"

Taboutfrm* aboutfrm = nullptr;

// The maker's contact values come from the build settings.
#ifndef PRICECALC_CONTACT_EMAIL
#define PRICECALC_CONTACT_EMAIL "info@example.com"
#endif
#ifndef PRICECALC_CONTACT_WEBSITE
#define PRICECALC_CONTACT_WEBSITE "www.example.com"
#endif

Taboutfrm::Taboutfrm(QWidget* parent) : TInfoDialog(parent), ui(std::make_unique<Ui::Taboutfrm>())
{
    auto* body = new QWidget;
    ui->setupUi(body);
    ui->Label5->setText(ui->Label5->text() + QStringLiteral(PRICECALC_CONTACT_EMAIL));
    ui->Label1->setText(ui->Label1->text() + QStringLiteral(PRICECALC_CONTACT_WEBSITE));
    adoptBody(body);
}

Taboutfrm::~Taboutfrm() = default;
