#include "EntryLength.h"

#include <QLineEdit>

void ReportCutInput(QLineEdit* entry, std::function<void(int maxLength)> report)
{
    // Queued: the message box runs its own loop, which must not start inside
    // the entry's insertion.
    QObject::connect(
        entry, &QLineEdit::inputRejected, entry,
        [entry, report = std::move(report)] {
            if (entry->text().size() >= entry->maxLength())
                report(entry->maxLength());
        },
        Qt::QueuedConnection);
}
