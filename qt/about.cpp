#include "about.h"

#include "Exception.h"
#include "Layout.generated.h"
#include "ProductInfo.h"
#include "ui_about.h"

#include <QLabel>

Taboutfrm* aboutfrm = nullptr;

namespace {

// The build setting of each value a label of the layout ends with.
const char* buildValue(layout::BuildValue value)
{
    switch (value) {
    case layout::BuildValue::version:
        return PRICECALC_VERSION;
    case layout::BuildValue::email:
        return PRICECALC_CONTACT_EMAIL;
    case layout::BuildValue::website:
        return PRICECALC_CONTACT_WEBSITE;
    }
    return "";
}

} // namespace

// The version and the maker's contact values come from the build settings.
Taboutfrm::Taboutfrm(QWidget* parent) : TInfoDialog(parent), ui(std::make_unique<Ui::Taboutfrm>())
{
    auto* body = new QWidget;
    ui->setupUi(body);
    for (const layout::AboutValue& row : layout::kAboutValues) {
        const QString name = QString::fromUtf8(row.label.data(), static_cast<qsizetype>(row.label.size()));
        auto* label = body->findChild<QLabel*>(name);
        if (label == nullptr)
            throw calc::Exception("AboutValues: no label " + name.toStdString() + " in the About layout");
        label->setText(label->text() + QString::fromUtf8(buildValue(row.value)));
    }
    adoptBody(body);
}

Taboutfrm::~Taboutfrm() = default;
