// Resource identifiers of the main program (QX_Brisko.rc).
#pragma once

// The program icon: 256, 128, 48 and 32 pixels at 24 bits, 16 pixels at 8 bits. The window, the
// application and the notification-area icon use it.
#define IDI_MAINICON 1

// The pictures of ImageList1, the tray menu: a 48 x 16 bitmap of three 16 x 16 cells, 24 bits,
// transparent where it is magenta (RGB 255, 0, 255). Cell 0 the program, cell 1 "Restore",
// cell 2 "Close".
#define IDB_MENUIMAGES 101
#define MENUIMAGES_CELL_SIZE 16
#define MENUIMAGES_MASK_COLOUR 0x00FF00FF // as a COLORREF

// The product picture of Image1 on the About page: 256 x 192, 24 bits, on white.
#define IDB_PRODUCT 102

// The version of the program file; the About page shows it as " major.minor.release.build".
#define BRISKO_VERSION_MAJOR 1
#define BRISKO_VERSION_MINOR 0
#define BRISKO_VERSION_RELEASE 0
#define BRISKO_VERSION_BUILD 1
#define BRISKO_VERSION_TEXT "1.0.0.1"
