// Resource ids of the window-layer tests.
#pragma once

#define IDD_TEST 300
#define IDC_PUSH 1000
#define IDC_CHECK 1008
#define IDC_LABEL 1001
#define IDC_PROGRESS 1003
