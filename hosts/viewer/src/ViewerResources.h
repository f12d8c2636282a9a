// Resource and command ids of the viewer. The command ids are the standard ones of
// single-document programs, so the menu, the accelerators and other tools agree.
#pragma once

#define IDR_MAINFRAME 128
#define IDD_ABOUTBOX 100
#define IDC_VERSION_LINE 1001
#define IDC_PROGRAM_ICON 1002

#define IDS_VERSION 129
#define IDS_NO_ENGINE 1000
#define IDS_LOAD_ERROR 1001
#define IDS_ERROR_CAPTION 1002
#define IDS_ALREADY_LOADED 1003
#define IDS_SAVE_ERROR 1004
#define IDS_APP_TITLE 57344

#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_CLOSE 57602
#define ID_FILE_SAVE 57603
#define ID_FILE_SAVE_AS 57604
#define ID_APP_ABOUT 57664
// Forgets the answers the user gave to the shown project's refused actions.
#define ID_FILE_REVOKE_PERMISSIONS 32771
#define ID_APP_EXIT 57665
#define ID_HELP 57670
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681
