#pragma once
// The program's message boxes on the system's MessageBoxW: the information
// message and the error boxes, their button reading what the shared
// behaviour asks on a Windows of any language.
#include "MessageRequest.h"

#include <windows.h>

// Modal to owner (disabled while the box shows); returns when it closes.
void ShowMessageBox(HWND owner, const form::MessageRequest& request);
