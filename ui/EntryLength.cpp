#include "EntryLength.h"

#include "MessageDialogs.h"

#include <QLineEdit>

void ReportCutInput(QLineEdit* entry)
{
    // Queued: the message box runs its own loop, which must not start inside
    // the entry's insertion. One box at a time however often the entry refuses.
    QObject::connect(
        entry, &QLineEdit::inputRejected, entry,
        [entry] {
            static bool reporting = false;
            if (reporting || entry->text().size() < entry->maxLength())
                return;
            reporting = true;
            showInformation(QStringLiteral("每项最多可输入 %1 个字符，超出部分已舍去。").arg(entry->maxLength()));
            reporting = false;
        },
        Qt::QueuedConnection);
}
