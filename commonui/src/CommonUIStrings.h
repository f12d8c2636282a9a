// Ids of kvcommui's string table (kvcommui.rc). Id 1 is relied on by name: the error
// box caption.
#pragma once

#define IDS_ERROR_CAPTION 1
#define IDS_VALIDATE_ACTION_CAPTION 2
#define IDS_INSERT_COMPONENT_TITLE 3
#define IDS_RELATION_BUILD_ERROR 4
#define IDS_PROJECT_NOT_LOADED 5
#define IDS_PROJECT_NOT_LOADED_CAPTION 6
#define IDS_RELATION_NOT_FOUND 7
#define IDS_NO_COMMENT 8
