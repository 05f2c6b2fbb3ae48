/*
 * Implements the calculator window's handlers over a TForm1Shell. The shell supplies field texts,
 * the number format and boxes, while the tables of EntryTable.h decide which fields are read,
 * written, preset and emptied. OK gathers the entries by letter, runs the calculation and writes
 * back whatever results it produced before reporting. Menu items reach perform by click or by
 * command number. The only state is the flag that keeps entry-cut notices to one at a time.
 */
#include "Form1Handlers.h"

#include "CalculationRequest.h"
#include "EntryTable.h"
#include "KeyFilter.h"
#include "ProgramTexts.h"

namespace form {

namespace {

// What each named item does, looked up when this file is compiled: an item
// the layout no longer has stops the build here.
constexpr struct {
    layout::MenuAction N1 = layout::CommandOf("N1").action;
    layout::MenuAction H1 = layout::CommandOf("H1").action;
    layout::MenuAction X1 = layout::CommandOf("X1").action;
    layout::MenuAction N3 = layout::CommandOf("N3").action;
    layout::MenuAction N4 = layout::CommandOf("N4").action;
} kItemActions;

} // namespace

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
    // Ordered FOB, CFR, CFI like kResultFields; a result left empty keeps its field's previous
    // text.
    const std::optional<std::string>* results[] = {&outcome.results.fob, &outcome.results.cfr,
                                                   &outcome.results.cfi};
    for (std::size_t i = 0; i < kResultFields.size(); ++i)
        if (results[i]->has_value())
            shell_.SetFieldText(kResultFields[i], **results[i]);

    // Any other outcome kind shows no box.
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

void TForm1Handlers::MenuCommand(int command)
{
    for (const layout::MenuCommand& row : layout::kMenuCommands)
        if (row.command == command)
            return perform(row.action);
}

void TForm1Handlers::perform(layout::MenuAction action)
{
    switch (action) {
    case layout::MenuAction::ShowFormula:
        return shell_.ShowModal(Dialog::Formulafrm);
    case layout::MenuAction::ShowAbout:
        return shell_.ShowModal(Dialog::aboutfrm);
    case layout::MenuAction::Close:
        return shell_.CloseMainWindow();
    }
}

void TForm1Handlers::N1Click() { perform(kItemActions.N1); }

void TForm1Handlers::H1Click() { perform(kItemActions.H1); }

void TForm1Handlers::X1Click() { perform(kItemActions.X1); }

void TForm1Handlers::N3Click() { perform(kItemActions.N3); }

void TForm1Handlers::N4Click() { perform(kItemActions.N4); }

void TForm1Handlers::EntryCut(int maxLength)
{
    if (cutNoticeShowing_)
        return;
    // Set before showing, so an entry refusing again while a blocking box is open returns above
    // instead of stacking a second notice.
    cutNoticeShowing_ = true;
    try {
        shell_.ShowMessage(InformationRequest(EntryCutNotice(maxLength)));
    } catch (...) {
        cutNoticeShowing_ = false;
        throw;
    }
    // A blocking box has closed by now; a non-blocking shell clears the flag through MessageClosed
    // instead.
    if (shell_.MessagesBlock())
        cutNoticeShowing_ = false;
}

} // namespace form
