// KVVIEWER: the desktop viewer. `KVVIEWER [project.kvd|project.kvp]` shows the project's
// start component; `/render file.png` renders it into a PNG file and closes again, for a
// machine without a screen.
#include <windows.h>
#include "ViewerApp.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    viewer::ViewerApp app;
    int result = 1;
    if (app.InitInstance(viewer::ParseCommandLine(GetCommandLineW()))) result = app.Run();
    app.ExitInstance();
    return result;
}
