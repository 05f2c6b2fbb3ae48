#pragma once
// Resource IDs that the resource script and the code share; the layout
// tables carry the rest.
#define IDR_TRAYICON1 1402
