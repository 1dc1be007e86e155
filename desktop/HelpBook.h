#pragma once

#include <QString>

namespace orv {

class DesktopShell;

// The help book: HTML pages opened in the user's browser.
constexpr int helpContext = 1;
constexpr int helpContents = 3;
// The context number of the preferences page.
constexpr int preferencesContext = 110;

// The page a help command opens, found beside the program or where it is installed.
QString helpPage(int command, int data);

class HelpBook {
public:
    explicit HelpBook(DesktopShell& desktop) : m_browser(desktop) {}

    // helpContents opens the contents; helpContext opens the topic of context number
    // `data` (the contents when the number is unknown). There is no result to examine: a
    // page that no browser opens is reported here, by its name.
    void helpCommand(int command, int data);
    void showContents() { helpCommand(helpContents, 0); }
    void showPreferencesPage() { helpCommand(helpContext, preferencesContext); }

private:
    DesktopShell& m_browser;
};

} // namespace orv
