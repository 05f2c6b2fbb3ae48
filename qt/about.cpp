#include "about.h"

#include "Exception.h"
#include "LayoutTables.h"
#include "ProductInfo.h"
#include "ui_about.h"

#include <QLabel>

Taboutfrm* aboutfrm = nullptr;

namespace {

// The build settings a label of the layout names in the About table.
const std::pair<const char*, const char*> kBuildValues[] = {
    {"version", PRICECALC_VERSION},
    {"email", PRICECALC_CONTACT_EMAIL},
    {"website", PRICECALC_CONTACT_WEBSITE},
};

} // namespace

// The version and the maker's contact values come from the build settings.
Taboutfrm::Taboutfrm(QWidget* parent) : TInfoDialog(parent), ui(std::make_unique<Ui::Taboutfrm>())
{
    auto* body = new QWidget;
    ui->setupUi(body);
    const form::LayoutTable table = ReadLayoutTable(QStringLiteral(":/layouts/AboutValues.txt"));
    form::RequireValues(table, "AboutValues", {"version", "email", "website"});
    for (const auto& [labelName, valueName] : table) {
        auto* label = body->findChild<QLabel*>(QString::fromStdString(labelName));
        if (label == nullptr)
            throw calc::Exception("AboutValues: no label " + labelName + " in the About layout");
        for (const auto& [name, value] : kBuildValues)
            if (valueName == name)
                label->setText(label->text() + QString::fromUtf8(value));
    }
    adoptBody(body);
}

Taboutfrm::~Taboutfrm() = default;
