// Resource ids of the module. Read by the resource script (res/VODiduvor.rc) and by the C++ code.
#pragma once

// Dialog templates.
#define IDD_WEATHER_CHILD 5458    // city weather editor
#define IDD_WEATHER_MANAGER 5460  // weather manager

// Icon group of the manager's title bar.
#define IDI_WEATHER 5125

// Icons of the manager's four buttons. Not among the module's resources: the host program supplies
// them, found through the application's resource search.
#define IDI_BTN_DELETE 1013
#define IDI_BTN_ADD 1014
#define IDI_BTN_MODIFY 1015
#define IDI_BTN_COPY 1016

// Controls.
#define IDC_TREE_CITY 5004
#define IDC_BTN_ADD 5007
#define IDC_BTN_MODIFY 5011
#define IDC_BTN_DELETE 5016
#define IDC_GRID_HOLDER 5021
#define IDC_BTN_COPY 5027
#define IDC_RAD_ONE 5111
#define IDC_RAD_TWO 5112
// The module's own: the line under the grid that says where the shown values come from.
#define IDC_PROVENANCE 5031

// The parameter grid (created at run time over IDC_GRID_HOLDER) and its three name rows.
#define IDC_WEATHER_GRID 5621
#define ID_ITEM_COUNTRY 5622
#define ID_ITEM_PROVINCE 5623
#define ID_ITEM_CITY 5624

// Commands of the location tree's context menu.
#define ID_MENU_WEATHER_ADD 30001
#define ID_MENU_WEATHER_MODIFY 30002
#define ID_MENU_WEATHER_DELETE 30003
#define ID_MENU_WEATHER_COPY 30004
// The module's own, after the four above.
#define ID_MENU_WEATHER_UNDO_DELETE 30005  // bring back the latest deletion
#define ID_MENU_WEATHER_RESTORE_CODE 30006  // the selected city's design-code values back
