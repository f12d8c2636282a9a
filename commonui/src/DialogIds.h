// Ids of kvcommui's dialog templates and their controls (kvcommui.rc).
#pragma once

#define IDD_SECURITY_PREFS 101
#define IDD_WIZARD_FRAME 103
#define IDD_PROJECT_FILE_PANE 104
#define IDD_RELATED_PANE 105
#define IDD_SAFE_SERVERS 106
#define IDD_PICKER_PANE 201

// Security preferences
#define IDC_ENVIRONMENTS 1000
#define IDC_ACTIONS 1001
#define IDC_PREFS_HELP 1002
#define IDC_PROMPT_OVERRIDE 1024
#define IDC_SAFE_SERVERS 1033

// Safe servers
#define IDC_HOST_ADD 1020
#define IDC_HOSTS 1025
#define IDC_HOST_NAME 1026
#define IDC_HOST_REMOVE 1028
#define IDC_HOSTS_HELP 1031
#define IDC_TRUST_LOCAL 1034

// Wizard frame
#define IDC_WIZARD_NEXT 1010
#define IDC_WIZARD_FINISHED 1011
#define IDC_WIZARD_CANCEL 1012
#define IDC_WIZARD_HELP 1013
#define IDC_WIZARD_BACK 1014

// Project file pane
#define IDC_PROJECT_PATH 1016
#define IDC_PROJECT_BROWSE 1017
#define IDC_LINK_ROOT 1022

// Component picker pane
#define IDC_PICKER_DESCRIPTION_LABEL 1000
#define IDC_PICKER_DESCRIPTION 1003
#define IDC_PICKER_PROJECT_NAME 1023
#define IDC_TREE 1038

// Related components pane
#define IDC_EMBED_LIST 1019
#define IDC_EMBED_ADD 1020
#define IDC_EMBED_REMOVE 1021

// The class library's help command, which the dialogs answer like their Help button.
#define ID_HELP_COMMAND 0xE146

// Tree pictures: an open folder, a document page, a closed folder.
#define IDB_FOLDER_OPEN 103
#define IDB_LEAF 101
#define IDB_FOLDER_CLOSED 105
