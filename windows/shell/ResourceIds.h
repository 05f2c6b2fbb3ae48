#pragma once
// Resource IDs that the resource script and the code share; the layout
// tables carry the rest.
#define IDR_BANNER 1400
#define IDR_BANNER_2X 1401
#define IDR_TRAYICON1 1402
#define IDR_ABOUTVALUES 1403
