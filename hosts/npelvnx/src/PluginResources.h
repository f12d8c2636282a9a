// Ids of the plug-in's resources.
#pragma once

#define IDD_FETCH 101
#define IDC_FETCH_TEXT 1000
#define IDS_NO_APPLICATION 1
#define IDS_CAPTION 2
#define IDS_OTHER_ORIGIN 3
