#pragma once
// The window layer in one include: objects, message maps, windows, controls, dialogs, message boxes,
// module state and resources.

#include "afx/afxbackend.h"
#include "afx/afxcoll.h"
#include "afx/afxctrls.h"
#include "afx/afxdlg.h"
#include "afx/afxgdi.h"
#include "afx/afxgeom.h"
#include "afx/afxinput.h"
#include "afx/afxmodule.h"
#include "afx/afxmsgbox.h"
#include "afx/afxmsgmap.h"
#include "afx/afxobject.h"
#include "afx/afxresource.h"
#include "afx/afxstr.h"
#include "afx/afxtypes.h"
#include "afx/afxtrace.h"
#include "afx/afxwnd.h"
