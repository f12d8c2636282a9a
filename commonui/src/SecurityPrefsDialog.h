// The client security preferences dialog: per host environment, which actions are
// restricted, and whether a refused action may be allowed through a prompt. Edits the
// cache's preference table and kv.ini together.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class Loader;
class ProjectCache;

namespace commonui {
class SecurityPrefsDialog {
public:
    SecurityPrefsDialog(HWND owner, int16_t useOwner, ProjectCache* environment, Loader* loader);
    ~SecurityPrefsDialog();
    INT_PTR Run();

private:
    struct Action { std::string name; std::string value; int16_t flag; };
    struct Environment { std::string section; std::vector<Action> actions; };
    enum class Direction { ToList, FromList };

    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void LoadEnvironments();
    void FillActions();
    int16_t TransferActions(Direction direction, int index);
    void TransferAction(Direction direction, const std::string& section, Action& action, int row);
    void EnvironmentChanged();
    void SaveShown();
    void OnCommand(int id, int code);

    HWND owner_;
    int16_t useOwner_;   // kept as the caller gave it; it changes nothing
    ProjectCache* environment_;
    Loader* loader_;
    HWND window_ = nullptr;
    std::vector<Environment> environments_;
    int current_ = -1;
    int16_t prompt_ = 0;
    HBRUSH grey_;
};
}
