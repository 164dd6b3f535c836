#pragma once
// Resource ids of Pixcheck.exe.
#define IDI_PIXCHECK 1
#define IDI_PIXCHECK_FOLDER 101
