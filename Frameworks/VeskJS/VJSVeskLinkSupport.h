#pragma once

class VUIConnectedFolderRegistry;

// The connected-folder registry that script links resolve through (the application sets it at launch).
class VJSVeskLinkSupport {
public:
    static VUIConnectedFolderRegistry* defaultRegistry();
    static void setDefaultRegistry(VUIConnectedFolderRegistry* registry);
};
