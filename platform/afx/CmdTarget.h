// CCmdTarget: an object with a message map. Windows and the application object are command
// targets; OnCmdMsg looks a command up in the object's map (see MessageMap.h).
#pragma once

#include "afx/MessageMap.h"
#include "afx/core/Object.h"

class CCmdTarget : public CObject {
public:
    CCmdTarget() = default;

    // Runs the handler for WM_COMMAND (nID, nCode) if this object's map has one; TRUE then.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra = nullptr, void* pHandlerInfo = nullptr);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
