#include "Form1Handlers.h"

#include "CalculationRequest.h"
#include "EntryTable.h"
#include "KeyFilter.h"
#include "ProgramTexts.h"

namespace form {

void TForm1Handlers::FormShow()
{
    shell_.FocusField(kFirstFocus);
    for (const auto& [field, text] : kPresets)
        shell_.SetFieldText(field, text);
}

void TForm1Handlers::Edit4KeyPress(char32_t& key)
{
    if (!PassesKeyFilter(key, shell_.NumberFormat().decimalSeparator))
        key = 0;
}

void TForm1Handlers::Button17Click()
{
    calc::EntrySet entries;
    for (const auto& [letter, field] : kLetterFields)
        entries[letter] = shell_.FieldText(field);

    const calc::CalculationOutcome outcome = calc::CalculatePrices(entries, shell_.NumberFormat());
    const std::optional<std::string>* results[] = {&outcome.results.fob, &outcome.results.cfr,
                                                   &outcome.results.cfi};
    for (std::size_t i = 0; i < kResultFields.size(); ++i)
        if (results[i]->has_value())
            shell_.SetFieldText(kResultFields[i], **results[i]);

    if (outcome.kind == calc::CalculationOutcome::MissingValue)
        shell_.ShowMessage(InformationRequest(kMissingValueMessage));
    else if (outcome.kind == calc::CalculationOutcome::Failed)
        shell_.ShowMessage(ErrorBoxRequest(shell_.ApplicationTitle(), outcome.message));
}

void TForm1Handlers::Button18Click()
{
    for (Field field : kClearedByCE)
        shell_.SetFieldText(field, "");
}

void TForm1Handlers::N1Click() { shell_.ShowModal(Dialog::Formulafrm); }

void TForm1Handlers::H1Click() { shell_.ShowModal(Dialog::aboutfrm); }

void TForm1Handlers::X1Click() { shell_.CloseMainWindow(); }

void TForm1Handlers::N3Click() { shell_.ShowModal(Dialog::aboutfrm); }

void TForm1Handlers::N4Click() { shell_.CloseMainWindow(); }

void TForm1Handlers::EntryCut(int maxLength) { shell_.ShowMessage(InformationRequest(EntryCutNotice(maxLength))); }

} // namespace form
