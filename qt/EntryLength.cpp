#include "EntryLength.h"

#include <QLineEdit>

void ReportCutInput(QLineEdit* entry, std::function<void(int maxLength)> report)
{
    // Queued: the message box runs its own loop, which must not start inside
    // the entry's insertion. One box at a time however often the entry refuses.
    QObject::connect(
        entry, &QLineEdit::inputRejected, entry,
        [entry, report = std::move(report)] {
            static bool reporting = false;
            if (reporting || entry->text().size() < entry->maxLength())
                return;
            reporting = true;
            report(entry->maxLength());
            reporting = false;
        },
        Qt::QueuedConnection);
}
