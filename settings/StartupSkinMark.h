#pragma once

#include <QString>

namespace orv {

// A mark beside the settings store while the stored skin loads at start-up. A load that
// ends the program leaves it behind, and later starts do not load that skin again (the
// store keeps its path) until a skin loads through the preferences.
class StartupSkinMark {
public:
    // Throws Exception when an earlier start's mark names this skin; else marks its load.
    explicit StartupSkinMark(const QString& skin);
    ~StartupSkinMark(); // the load has ended, either way
    StartupSkinMark(const StartupSkinMark&) = delete;
    StartupSkinMark& operator=(const StartupSkinMark&) = delete;
};

// A skin has loaded: an earlier start's mark no longer holds.
void forgetStartupSkinMark();

// The mark's file, which holds the skin's path.
QString startupSkinMarkPath();

} // namespace orv
