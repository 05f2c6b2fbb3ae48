#pragma once
// An entry holds at most the number of characters its layout gives it
// (32767, the customary limit of a single-line edit): far more than any
// number needs, and few enough that drawing and quoting the text stay
// instant. Text beyond it, from a paste or a drop, is not taken, and the
// user is told so rather than finding the text cut silently.
#include <functional>

class QLineEdit;

// Calls report with the entry's limit once the entry has refused text that
// would not fit.
void ReportCutInput(QLineEdit* entry, std::function<void(int maxLength)> report);
