#pragma once
// An entry holds at most the number of characters its layout gives it
// (32767, the customary limit of a single-line edit): far more than any
// number needs, and few enough that drawing and quoting the text stay
// instant. Text beyond it, from a paste or a drop, is not taken, and the
// user is told so rather than finding the text cut silently.
class QLineEdit;

void ReportCutInput(QLineEdit* entry);
