#pragma once
// Resource ids of Cwvpack.exe.
#define IDI_CWVPACK 1
#define IDB_BANNER 101
#define IDI_FOLDER 102
