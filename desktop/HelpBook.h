#pragma once

#include <QString>

namespace platform {

class Desktop;

// The help book: HTML pages opened in the user's browser.
constexpr int HELP_CONTEXT = 1;
constexpr int HELP_CONTENTS = 3;
// The context number of the preferences page.
constexpr int PreferencesContext = 110;

// The page a help command opens, found beside the program or where it is installed.
QString HelpPage(int command, int data);

class HelpBook {
public:
    explicit HelpBook(Desktop& desktop) : Browser(desktop) {}

    // HELP_CONTENTS opens the contents; HELP_CONTEXT opens the topic of context number
    // `data` (the contents when the number is unknown). There is no result to examine: a
    // page that no browser opens is reported here, by its name.
    void HelpCommand(int command, int data);
    void showContents() { HelpCommand(HELP_CONTENTS, 0); }
    void showPreferencesPage() { HelpCommand(HELP_CONTEXT, PreferencesContext); }

private:
    Desktop& Browser;
};

} // namespace platform
