#pragma once
// Resource ids of Cwvpack.exe.
#define IDI_CWVPACK 1
#define IDB_BANNER 101
#define IDI_FOLDER 102
// The side banner drawn at 150 % and 200 %.
#define IDB_BANNER150 103
#define IDB_BANNER200 104
