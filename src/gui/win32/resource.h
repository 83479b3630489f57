// The numbers of the window's resources, shared by the resource script and the code.
#pragma once

#define IDI_DATABIN 100
#define IDD_FIND 101
#define IDC_NEEDLE 1001
#define IDC_IGNORE_CASE 1002
#define IDC_UTF16 1003
